#pragma once

#include <QString>

/// Writes the reply as UTF-8 without a byte-order mark, replacing the file in one step so that
/// a reader never sees half of it; false when the file cannot be written.
bool saveReply(const QString& reply, const QString& path);
