#pragma once

#include <ostream>

#include <QString>

/// Shows a text as it is in a failing test, instead of its bytes in hex.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
