#pragma once

#include <QString>

#include "common/file_write.h"

/// Writes the reply as UTF-8 without a byte-order mark, replacing the file in one step so that
/// a reader never sees half of it; where another program holds the file so that it cannot be
/// replaced, in place (writeWholeFile). Throws FileWriteError when it cannot be written.
FileWrite saveReply(const QString& reply, const QString& path, const FileReplace& replace = {});
