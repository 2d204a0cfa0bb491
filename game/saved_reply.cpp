/*
 * Encodes the reply as UTF-8 and hands it to writeWholeFile.
 */
#include "game/saved_reply.h"

FileWrite saveReply(const QString& reply, const QString& path, const FileReplace& replace) {
    return writeWholeFile(path, reply.toUtf8(), replace);
}
