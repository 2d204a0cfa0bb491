/*
 * Decodes Windows-1252 byte by byte: 0x80 to 0x9F go through a table, and the other bytes keep
 * their value as the code point. Each byte gives exactly one UTF-16 unit, so the text is as long
 * as the input.
 */
#include "records/windows1252.h"

#include <array>

namespace {

// 0x80..0x9F; the rest of the code page equals Latin-1.
constexpr std::array<char16_t, 32> highControls = {
    u'\u20AC', u'\u0081', u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
    u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'\u008D', u'\u017D', u'\u008F',
    u'\u0090', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
    u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', u'\u009D', u'\u017E', u'\u0178',
};

} // namespace

QString decodeWindows1252(QByteArrayView bytes) {
    QString text;
    text.reserve(bytes.size());
    for (char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        // 0x80 reads entry 0, the euro sign, and 0x9F reads entry 31, the last.
        if (code >= 0x80 && code <= 0x9F)
            text += QChar(highControls[code - 0x80]);
        else
            text += QChar(static_cast<char16_t>(code));
    }
    return text;
}
