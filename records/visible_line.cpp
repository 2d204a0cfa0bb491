/*
 * Turns board bytes into printable ASCII for the log, one pass, byte by byte; LF has no name of
 * its own here and shows as hex 0A.
 */
#include "records/visible_line.h"

QString visibleBoardBytes(QByteArrayView bytes) {
    QString text;
    text.reserve(bytes.size() + 16);
    for (const char byte : bytes) {
        // Where char is signed, 0xE4 would be negative without the cast and print the wrong
        // digits.
        const auto code = static_cast<unsigned char>(byte);
        if (code == 0x1B)
            text += u"<ESC>";
        else if (code == 0x0D)
            text += u"<CR>";
        else if (code < 0x20 || code > 0x7E)
            text += QStringLiteral("<%1>").arg(code, 2, 16, QLatin1Char('0')).toUpper();
        else
            text += QLatin1Char(byte);
    }
    return text;
}
