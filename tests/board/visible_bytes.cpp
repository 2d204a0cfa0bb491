/*
 * Turns board bytes into text that can be compared and printed, with a line break after each CR.
 */
#include "visible_bytes.h"

#include <cstdio>

std::string VisibleBytes(const QByteArray& bytes) {
    std::string text;
    for (const char byte : bytes) {
        // Where char is signed, bytes from 0x80 up would be negative and print wrongly in hex.
        const auto code = static_cast<unsigned char>(byte);
        if (code == 0x1B) {
            text += "<ESC>";
        } else if (code == 0x0D) {
            text += "<CR>\n";
        } else if (code < 0x20 || code > 0x7E) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "<%02X>", code);
            text += hex;
        } else {
            text += byte;
        }
    }
    return text;
}
