#include "link/frame_codec.h"

#include <array>

#include <QStringDecoder>

namespace {

constexpr int groupsPerLine = 2; // the encoder's 10-character lines hold two whole groups

// -1 for bytes outside the alphabet.
std::array<int, 256> makeDecodeTable() {
    std::array<int, 256> table{};
    table.fill(-1);
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(alphabet[i])] = i;
    return table;
}

const std::array<int, 256> decodeTable = makeDecodeTable();

} // namespace

ReplyDecodingError::ReplyDecodingError()
    : std::runtime_error("Die Antwort des Servers ist kein gültiger UTF-8-Text") {}

QByteArray encodeFrameBody(QByteArrayView bytes) {
    const QByteArray plain = QByteArray::fromRawData(bytes.data(), bytes.size()).toBase64();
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

QByteArray encodeRequest(const QString& message) {
    return encodeFrameBody(message.toUtf8()) + '#';
}

QByteArray encodeFrame(QByteArrayView bytes) {
    return encodeFrameBody(bytes) + "#\r\n";
}

QByteArray decodeBase64Lenient(const QByteArray& body) {
    // Written through a pointer: appending byte by byte took most of a poll's decoding time.
    QByteArray out(body.size() * 3 / 4 + 3, Qt::Uninitialized);
    char* next = out.data();
    const auto put = [&next](quint32 bits, int shift) {
        *next++ = static_cast<char>((bits >> shift) & 0xFF);
    };
    const auto* in = reinterpret_cast<const unsigned char*>(body.constData());
    const auto* const end = in + body.size();
    quint32 bits = 0;
    int count = 0;
    while (in < end) {
        // Four alphabet characters in a row, the common case, make three bytes at once.
        if (count == 0 && end - in >= 4) {
            const int a = decodeTable[in[0]];
            const int b = decodeTable[in[1]];
            const int c = decodeTable[in[2]];
            const int d = decodeTable[in[3]];
            if ((a | b | c | d) >= 0) {
                const auto group = static_cast<quint32>(a << 18 | b << 12 | c << 6 | d);
                put(group, 16);
                put(group, 8);
                put(group, 0);
                in += 4;
                continue;
            }
        }
        // Bytes above 0x7F become U+FFFD when read as 7-bit text: outside the alphabet too.
        const int value = decodeTable[*in++];
        if (value < 0)
            continue;
        bits = (bits << 6) | static_cast<quint32>(value);
        if (++count == 4) {
            put(bits, 16);
            put(bits, 8);
            put(bits, 0);
            bits = 0;
            count = 0;
        }
    }
    if (count == 2) {
        put(bits, 4);
    } else if (count == 3) {
        put(bits, 10);
        put(bits, 2);
    }
    out.truncate(next - out.constData());
    return out;
}

QString decodeReply(const QByteArray& body) {
    const QByteArray bytes = decodeBase64Lenient(body);
    // A leading byte-order mark is kept as a character, as a plain UTF-8 reading does.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw ReplyDecodingError();
    return text;
}
