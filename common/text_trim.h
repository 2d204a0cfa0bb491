#pragma once

#include <QString>

/// Removes every leading and trailing character of code 0x00 to 0x20, nothing else.
QString TrimControls(const QString& text);
QStringView TrimControls(QStringView text);
