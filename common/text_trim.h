#pragma once

#include <QString>

/// Removes every leading and trailing character of code 0x00 to 0x20, nothing else.
QString trimControls(const QString& text);
QStringView trimControls(QStringView text);

/// The text up to its first line break (CR or LF), without it; all of it when it has none.
QStringView firstLine(QStringView text);
