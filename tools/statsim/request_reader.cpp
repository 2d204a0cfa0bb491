/*
 * Turns a connector's byte stream into request messages and tells their kind. Bytes gather in
 * pending_ across calls, so one feed may return no message, one or several.
 */
#include "tools/statsim/request_reader.h"

#include <optional>

#include "common/text_trim.h"
#include "link/frame_codec.h"
#include "link/link_error.h"

RequestKind classifyRequest(const QString& message) {
    const QStringView text = trimControls(QStringView(message));
    // A ">" or a space must follow the name, so "<connection>" does not count as a connect
    // request.
    if (text.startsWith(u"<connect>") || text.startsWith(u"<connect "))
        return RequestKind::Connect;
    if (text.startsWith(u"<data>") || text.startsWith(u"<data/>"))
        return RequestKind::Data;
    if (text.startsWith(u"<disconnect>") || text.startsWith(u"<disconnect "))
        return RequestKind::Disconnect;
    return RequestKind::Unknown;
}

RequestTooLong::RequestTooLong() : std::runtime_error("Anfrage ohne \"#\" länger als erlaubt") {}

std::vector<QString> RequestReader::feed(QByteArrayView bytes) {
    pending_.append(bytes);
    std::vector<QString> messages;
    try {
        while (const std::optional<QByteArray> frame = pending_.takeFrame()) {
            try {
                messages.push_back(decodeReply(*frame));
            } catch (const ReplyDecodingError&) {
                // The empty message keeps the frame's place in the order; classifyRequest calls it
                // Unknown.
                messages.push_back(QString());
            }
        }
    } catch (const LineLengthError&) {
        throw RequestTooLong();
    }
    return messages;
}
