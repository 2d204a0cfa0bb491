#include "tools/statsim/request_reader.h"

#include "common/text_trim.h"
#include "link/frame_codec.h"

RequestKind ClassifyRequest(const QString& message) {
    const QStringView text = TrimControls(QStringView(message));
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
    pending_ += bytes;
    std::vector<QString> messages;
    qsizetype hash;
    while ((hash = pending_.indexOf('#')) >= 0) {
        try {
            messages.push_back(DecodeReply(pending_.first(hash)));
        } catch (const ReplyDecodingError&) {
            messages.push_back(QString());
        }
        pending_.remove(0, hash + 1);
    }
    if (pending_.size() > MaxRequestBytes)
        throw RequestTooLong();
    return messages;
}
