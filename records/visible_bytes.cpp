#include "records/visible_bytes.h"

#include "records/windows1252.h"

namespace {

// Bytes that show no character: C0 controls, DEL, and the code page's unassigned bytes,
// which read as C1 controls.
bool isControl(unsigned char code) {
    return code < 0x20 || code == 0x7F || code == 0x81 || code == 0x8D || code == 0x8F ||
           code == 0x90 || code == 0x9D;
}

} // namespace

QString visibleBytes(QByteArrayView bytes) {
    QString text;
    text.reserve(bytes.size() + 16);
    for (const char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        if (code == 0x1B)
            text += u"<ESC>";
        else if (code == 0x0D)
            text += u"<CR>";
        else if (code == 0x0A)
            text += u"<LF>";
        else if (isControl(code))
            text += QStringLiteral("<0x%1>").arg(code, 2, 16, QLatin1Char('0'));
        else
            text += decodeWindows1252(QByteArrayView(&byte, 1));
    }
    return text;
}
