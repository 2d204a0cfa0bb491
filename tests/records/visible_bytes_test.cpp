/*
 * Checks how visibleBytes() turns raw bytes into readable text: ESC, CR and LF get short names,
 * other control bytes and unassigned ones appear in hexadecimal, and the rest is decoded as
 * Windows-1252.
 */
#include "records/visible_bytes.h"

#include <gtest/gtest.h>

#include "support/qt_printing.h"

TEST(VisibleBytes, NamesTheControlBytesAndShowsTheRestAsWindows1252) {
    EXPECT_EQ(visibleBytes("\x1B` 0\t\x7F\xE4\r\n"),
              QStringLiteral("<ESC>` 0<0x09><0x7f>ä<CR><LF>"));
}

TEST(VisibleBytes, ShowsABoardLineAsTheBoardSpellsItAndNoByteUnseen) {
    const struct {
        const char* what;
        // The literal with \xE4 is split because the "c" after it would count as another
        // hexadecimal digit. The one with a NUL needs an explicit length, or it would end at once.
        QByteArray bytes;
        QString visible;
    } cases[] = {
        {"a player row",
         "\x1B` 0 40 21 0J\xF6rg B\xE4"
         "cker  \r",
         QStringLiteral("<ESC>` 0 40 21 0Jörg Bäcker  <CR>")},
        {"the code page's letters above 0x7F", "\x80\x8A\x9A\x9F\xDF\xFF",
         QStringLiteral("€ŠšŸßÿ")},
        {"the bytes the code page leaves unassigned", "\x81\x8D\x8F\x90\x9D",
         QStringLiteral("<0x81><0x8d><0x8f><0x90><0x9d>")},
        {"a NUL and the other C0 controls", QByteArray("\x00\x01\x1F", 3),
         QStringLiteral("<0x00><0x01><0x1f>")},
        {"nothing", QByteArray(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(visibleBytes(c.bytes), c.visible);
    }
}
