#pragma once

#include <optional>

#include <QStringList>

class IniFile;

/// The highest port number a key of the "ports" section can name: "COM16".
inline constexpr int highestConfiguredPort = 16;

/// The section "ports": the values of the keys "COM1" to "COM16", in that order (empty where a
/// key is missing); nothing when the file has no such section.
std::optional<QStringList> readPortSettings(const IniFile& file);
