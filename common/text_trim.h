#pragma once

#include <QString>

/// Removes every leading and trailing character of code 0x00 to 0x20, nothing else.
QString trimControls(const QString& text);
QStringView trimControls(QStringView text);
