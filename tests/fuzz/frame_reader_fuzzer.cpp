// The frame reader on arbitrary bytes in arbitrary pieces, with a small reply limit: the
// frames it hands out, each with its "#", and the bytes it still holds give back exactly the
// bytes that went in; a frame never holds a "#"; a frame over the limit fails without losing
// a byte, and the next read with the limit raised takes it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include <QByteArray>

#include "link/frame_reader.h"
#include "link/link_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const qint64 limit = data[0] % 64;
    const qsizetype piece = 1 + data[1] % 32;
    const QByteArray input(reinterpret_cast<const char*>(data + 2),
                           static_cast<qsizetype>(size - 2));

    FrameReader reader(limit);
    QByteArray taken;
    for (qsizetype at = 0; at < input.size(); at += piece) {
        reader.append(input.mid(at, piece));
        for (;;) {
            std::optional<QByteArray> frame;
            const qsizetype before = reader.bufferedBytes();
            try {
                frame = reader.takeFrame();
            } catch (const LineLengthError&) {
                if (reader.bufferedBytes() != before || before <= reader.limit())
                    std::abort();
                reader.setLimit(reader.limit() + before + 1);
                continue;
            }
            if (!frame)
                break;
            if (frame->contains(FrameReader::terminator) || frame->size() > reader.limit())
                std::abort();
            taken += *frame + FrameReader::terminator;
            reader.setLimit(limit);
        }
    }
    if (taken.size() + reader.bufferedBytes() != input.size() || !input.startsWith(taken))
        std::abort();
    return 0;
}
