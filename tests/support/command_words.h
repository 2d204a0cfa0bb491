#pragma once

#include <QString>
#include <QStringList>

/// A command line's words, split at blanks, as a program's options reader gets them.
inline QStringList commandWords(const char* line) {
    return QString::fromUtf8(line).split(u' ', Qt::SkipEmptyParts);
}
