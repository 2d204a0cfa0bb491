/*
 * Messages are stored as UTF-8, so what() must be read back as such.
 */
#include "link/link_error.h"

LinkError::LinkError(const QString& message) : std::runtime_error(message.toStdString()) {}

LineLengthError::LineLengthError(qint64 limit)
    : LinkError(QStringLiteral("Die Antwort des Servers ist länger als %1 Bytes").arg(limit)) {}
