#include <gtest/gtest.h>

#include "board/ansi_text.h"
#include "board/windows1252_texts.h"
#include "support/qt_printing.h"
#include "records/visible_bytes.h"

// Players' names from across Europe reach the board the same from every system whose board
// gets Windows-1252: the Linux build transliterates, the Windows build spells out what
// Unicode says and lets the system's best fit do the rest; a Windows system whose ANSI code
// page is UTF-8 or Japanese gives the same bytes as a Western one. The expected bytes are the
// Linux build's.

TEST(AnsiText, SpellsTheNamesOfEuropeanPlayersAlikeOnLinuxAndOnWindowsWithoutAnEightBitCodePage) {
    const struct {
        const char* name;
        QByteArray expected;
    } cases[] = {
        {"Ștefan Țiriac", "Stefan Tiriac"},
        {"Nguyễn Văn Hùng", "Nguyen Van H\xF9ng"},
        {"Dvořák Ondřej", "Dvor\xE1k Ondrej"},
        {"İlkay Gündoğan", "Ilkay G\xFCndogan"},
        {"Łukasz Żółć", "Lukasz Z\xF3lc"},
        {"Ħanna Ċaruana", "Hanna Caruana"},
        {"Ærøskøbing Œstrup", "\xC6r\xF8sk\xF8"
                              "bing \x8Cstrup"},
        {"Jānis Bērziņš", "Janis Berzin\x9A"},
        {"Gintautas Šarūnas", "Gintautas \x8A"
                              "arunas"},
        {"Luka Dončić", "Luka Doncic"},
        {"Tomáš Satoranský", "Tom\xE1\x9A Satoransk\xFD"},
        {"Ĳsbrand ﬁeld", "IJsbrand field"},
        {"Zoë Ångström", "Zo\xEB \xC5ngstr\xF6m"},
        {"Ayşe Çağlar", "Ayse \xC7"
                        "aglar"},
        {"Ľubomír Ďurček", "Lubom\xEDr Durcek"},
        {"Kęstutis Ąžuolas", "Kestutis A\x9Euolas"},
        {"Hørður Þórsson", "H\xF8r\xF0ur \xDE\xF3rsson"},
    };
    for (const Windows1252Text& text : windows1252Texts()) {
        SCOPED_TRACE(text.system);
        EXPECT_EQ(text.ansi->codePage(), 1252U);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(visibleBytes(text.ansi->encode(QString::fromUtf8(c.name))),
                      visibleBytes(c.expected));
        }
    }
}

#ifdef Q_OS_WIN

// A single-byte ANSI code page is the board's; UTF-8, the double-byte code pages of East Asia
// and a number the system does not know give Windows-1252, which has one byte per character.
TEST(AnsiText, KeepsASingleByteAnsiCodePageAndTakesWindows1252ForTheOthers) {
    const struct {
        unsigned ansi;
        unsigned board;
    } cases[] = {
        {1252, 1252}, {1250, 1250}, {1251, 1251}, {1253, 1253}, {874, 874},    {65001, 1252},
        {932, 1252},  {936, 1252},  {949, 1252},  {950, 1252},  {54936, 1252}, {4711, 1252},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ansi);
        EXPECT_EQ(boardCodePage(c.ansi), c.board);
        EXPECT_EQ(AnsiText(c.ansi).codePage(), c.board);
    }
}

TEST(AnsiText, WritesCentralEuropeanAndCyrillicLettersInTheirOwnCodePage) {
    EXPECT_EQ(visibleBytes(AnsiText(1250).encode(QStringLiteral("Łukasz Żółć"))),
              visibleBytes("\xA3ukasz \xAF\xF3\xB3\xE6"));
    EXPECT_EQ(visibleBytes(AnsiText(1251).encode(QStringLiteral("Вася Ёж"))),
              visibleBytes("\xC2\xE0\xF1\xFF \xA8\xE6"));
}

// ctest runs this suite again with another ANSI code page of the system (under wine through
// LC_ALL) and names it here, so that the system's own converter above is known to be tried
// on it.
TEST(AnsiText, RunsOnTheSystemsAnsiCodePageTheTestNames) {
    const QString named = qEnvironmentVariable("MONDREL_TEST_ANSI_CODE_PAGE");
    if (named.isEmpty())
        GTEST_SKIP() << "no ANSI code page named; the system's is " << GetACP();
    EXPECT_EQ(GetACP(), named.toUInt());
    EXPECT_EQ(AnsiText().codePage(), 1252U);
}

#endif
