// The reply frame decoder on arbitrary bytes before "#": a text or ReplyDecodingError, and a
// decoded text survives our own encoding unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QByteArray>
#include <QString>

#include "link/frame_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QString text;
    try {
        text = decodeReply(body);
    } catch (const ReplyDecodingError&) {
        return 0;
    }
    if (decodeReply(encodeFrameBody(text.toUtf8())) != text)
        std::abort();
    return 0;
}
