#include "link/frame_codec.h"

#include <array>

#include <QStringDecoder>

namespace {

constexpr int groupsPerLine = 2; // the encoder's 10-character lines hold two whole groups

std::array<qint8, 256> makeDecodeTable() {
    std::array<qint8, 256> table{};
    table.fill(-1);
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<qint8>(i);
    return table;
}

const std::array<qint8, 256> decodeTable = makeDecodeTable();

} // namespace

ReplyDecodingError::ReplyDecodingError()
    : std::runtime_error("Die Antwort des Servers ist kein gültiger UTF-8-Text") {}

QByteArray EncodeFrameBody(const QByteArray& bytes) {
    const QByteArray plain = bytes.toBase64();
    QByteArray body;
    body.reserve(plain.size() + plain.size() / 4 + 2);
    int completeGroups = 0;
    for (qsizetype at = 0; at < plain.size(); at += 4) {
        const QByteArray group = plain.mid(at, 4);
        body += group;
        if (group.contains('='))
            continue; // the padded final group never gets a line break
        if (++completeGroups % groupsPerLine == 0)
            body += "\r\n";
    }
    return body;
}

QByteArray EncodeRequest(const QString& message) {
    return EncodeFrameBody(message.toUtf8()) + '#';
}

QByteArray RequestFrame(const QString& message) {
    return EncodeRequest(message) + "\r\n";
}

QByteArray DecodeBase64Lenient(const QByteArray& body) {
    QByteArray out;
    out.reserve(body.size() * 3 / 4 + 3);
    quint32 bits = 0;
    int count = 0;
    for (char c : body) {
        // Bytes above 0x7F become U+FFFD when read as 7-bit text: outside the alphabet too.
        const qint8 value = decodeTable[static_cast<unsigned char>(c)];
        if (value < 0)
            continue;
        bits = (bits << 6) | static_cast<quint32>(value);
        if (++count == 4) {
            out += static_cast<char>((bits >> 16) & 0xFF);
            out += static_cast<char>((bits >> 8) & 0xFF);
            out += static_cast<char>(bits & 0xFF);
            bits = 0;
            count = 0;
        }
    }
    if (count == 2) {
        out += static_cast<char>((bits >> 4) & 0xFF);
    } else if (count == 3) {
        out += static_cast<char>((bits >> 10) & 0xFF);
        out += static_cast<char>((bits >> 2) & 0xFF);
    }
    return out;
}

QString DecodeReply(const QByteArray& body) {
    const QByteArray bytes = DecodeBase64Lenient(body);
    // A leading byte-order mark is kept as a character, as a plain UTF-8 reading does.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw ReplyDecodingError();
    return text;
}
