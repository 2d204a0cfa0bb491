/*
 * Spells out control bytes and decodes the others one at a time, so a raw line can be printed
 * without steering the terminal.
 */
#include "tools/boardview/visible_bytes.h"

#include "tools/boardview/windows1252.h"

QString visibleBytes(QByteArrayView bytes) {
    QString text;
    for (const char byte : bytes) {
        // Where char is signed, 0xE4 would be negative and pass for a control byte.
        const auto code = static_cast<unsigned char>(byte);
        if (byte == '\x1B')
            text += u"<ESC>";
        else if (byte == '\r')
            text += u"<CR>";
        else if (byte == '\n')
            text += u"<LF>";
        else if (code < 0x20 || code == 0x7F)
            text += QStringLiteral("<0x%1>").arg(code, 2, 16, QLatin1Char('0'));
        else
            text += decodeWindows1252(QByteArrayView(&byte, 1));
    }
    return text;
}
