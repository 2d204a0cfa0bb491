#pragma once

#include <stdexcept>
#include <vector>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "link/frame_reader.h"

/// The three messages a connector sends, and anything else.
enum class RequestKind { Connect, Data, Disconnect, Unknown };

/// Tells the message by its element: "<connect>", "<data>", "<disconnect>".
RequestKind classifyRequest(const QString& message);

/// A request grew past the limit before its "#".
class RequestTooLong : public std::runtime_error {
public:
    RequestTooLong();
};

/// Cuts the bytes a connector sends into request messages: Base64 up to "#", decoded
/// leniently (line breaks and the CR LF after the "#" are skipped).
class RequestReader {
public:
    static constexpr qsizetype maxRequestBytes = 64 * 1024;

    /// Appends the bytes and returns every message they completed; a body that is no UTF-8
    /// text gives the empty message. Throws RequestTooLong.
    std::vector<QString> feed(QByteArrayView bytes);

private:
    FrameReader pending_{maxRequestBytes};
};
