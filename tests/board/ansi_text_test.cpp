#include <gtest/gtest.h>

#include "board/ansi_text.h"
#include "support/qt_printing.h"
#include "records/visible_bytes.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif

// Players' names from across Europe reach the board the same on every Western system: the
// Linux build transliterates to Windows-1252, the Windows build spells out what Unicode says
// and lets the system's best fit do the rest. The expected bytes are the Linux build's.

TEST(AnsiText, SpellsTheNamesOfEuropeanPlayersAlikeOnLinuxAndOnWesternWindows) {
#ifdef Q_OS_WIN
    if (GetACP() != 1252)
        GTEST_SKIP() << "the system's ANSI code page is " << GetACP() << ", not Windows-1252";
#endif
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
    AnsiText ansi;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(visibleBytes(ansi.encode(QString::fromUtf8(c.name))), visibleBytes(c.expected));
    }
}
