// One poll's extraction and output on arbitrary reply text. The snapshot is carried from one
// input to the next, as it is from poll to poll, so merges into a filled snapshot are covered.
#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QString>

#include "board/board_output.h"
#include "common/int_conversion.h"
#include "game/reply_extraction.h"
#include "game/snapshot.h"
#include "support/discarding_port.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static TXMLData snapshot;
    static DiscardingPort port;
    static BoardWriter writer(port, [] {});
    const QString reply =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        const ReplyOutcome outcome = ApplyReply(snapshot, reply);
        if (outcome.proceed)
            writer.writePoll(snapshot, outcome.TeamFoulsChanged,
                             static_cast<std::int32_t>(size % 8));
    } catch (const ConversionError&) {
        // A PNTS or CM value that is not a number ends the poll; the snapshot keeps the rest.
    }
    return 0;
}
