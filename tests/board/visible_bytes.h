#pragma once

#include <string>

#include <QByteArray>

/// The bytes as readable text for test failures: ESC and CR by name, other bytes outside
/// printable ASCII in hex.
std::string VisibleBytes(const QByteArray& bytes);
