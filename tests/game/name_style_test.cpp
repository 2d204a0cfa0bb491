/*
 * Checks how FormatPlayerName spells a name in each of its eight styles, and what it does with a
 * style number outside them. The first test runs a table of names through styles 0 to 7; the
 * second holds the name fixed and varies the style.
 */
#include <array>
#include <climits>

#include <gtest/gtest.h>

#include <QString>

#include "game/name_style.h"

namespace {

struct NameCase {
    const char* name;
    // The spelling for a style stands at that style's index. A row with fewer than eight entries
    // still compiles: the rest are null, which fromUtf8 turns into an empty string.
    std::array<const char*, 8> byStyle;
};

TEST(PlayerNameStyles, EveryStyleSpellsTheKnownNames) {
    // A comma decides where the surname ends; without one the first blank does, so "Max Peter
    // Mustermann" has the surname "Peter Mustermann". A leading blank therefore leaves the first
    // name empty, and style 1 gives ". Max Mustermann".
    const NameCase cases[] = {
        {"Mustermann, Max",
         {"Max Mustermann", "M. Mustermann", "M.Mustermann", "Mustermann", "Mustermann, Max",
          "Mustermann, M.", "Mustermann,M.", "Mustermann,M"}},
        {"Max Mustermann",
         {"Max Mustermann", "M. Mustermann", "M.Mustermann", "Mustermann", "Mustermann, Max",
          "Mustermann, M.", "Mustermann,M.", "Mustermann,M"}},
        {"Max Peter Mustermann",
         {"Max Peter Mustermann", "M. Peter Mustermann", "M.Peter Mustermann", "Peter Mustermann",
          "Peter Mustermann, Max", "Peter Mustermann, M.", "Peter Mustermann,M.",
          "Peter Mustermann,M"}},
        {"Mustermann",
         {"Mustermann", ". Mustermann", ".Mustermann", "Mustermann", "Mustermann,", "Mustermann, .",
          "Mustermann,.", "Mustermann,"}},
        {", Max", {"Max", "M.", "M.", "", ", Max", ", M.", ",M.", ",M"}},
        {"", {"", "", "", "", "", "", "", ""}},
        {"Max    Mustermann",
         {"Max Mustermann", "M. Mustermann", "M.Mustermann", "Mustermann", "Mustermann, Max",
          "Mustermann, M.", "Mustermann,M.", "Mustermann,M"}},
        {"Mustermann Jr., Max",
         {"Max Mustermann Jr.", "M. Mustermann Jr.", "M.Mustermann Jr.", "Mustermann Jr.",
          "Mustermann Jr., Max", "Mustermann Jr., M.", "Mustermann Jr.,M.", "Mustermann Jr.,M"}},
        {",", {"", "", "", "", "", "", "", ""}},
        {" Max Mustermann",
         {"Max Mustermann", ". Max Mustermann", ".Max Mustermann", "Max Mustermann",
          "Max Mustermann,", "Max Mustermann, .", "Max Mustermann,.", "Max Mustermann,"}},
        {"Ölmann, Ändi",
         {"Ändi Ölmann", "Ä. Ölmann", "Ä.Ölmann", "Ölmann", "Ölmann, Ändi", "Ölmann, Ä.",
          "Ölmann,Ä.", "Ölmann,Ä"}},
    };
    for (const NameCase& c : cases) {
        for (int style = 0; style < 8; ++style) {
            SCOPED_TRACE(testing::Message() << '"' << c.name << "\" style " << style);
            EXPECT_EQ(FormatPlayerName(QString::fromUtf8(c.name), style),
                      QString::fromUtf8(c.byStyle[style]));
        }
    }
}

TEST(PlayerNameStyles, AStyleOutsideOneToSevenSpellsAsStyleZero) {
    const QString name = QStringLiteral("Mustermann, Max");
    // -1 and 8 lie just outside the table's range, the other two at the ends of the type.
    for (const std::int32_t style : {-1, 8, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(style);
        EXPECT_EQ(FormatPlayerName(name, style), QStringLiteral("Max Mustermann"));
    }
}

} // namespace
