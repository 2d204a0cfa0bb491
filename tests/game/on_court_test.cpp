/*
 * Checks how an on-court list is cut into items and how a player's code is then looked up among
 * them. splitCommaText is tested alone on quotes, blanks and empty items; OnCourtCodes is tested
 * through append and contains, where the same cutting shows in what matches.
 */
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include "game/on_court.h"

namespace {

// A quote opens a quoted item only at the item's start, and a doubled quote inside stands for one.
// Text right after the closing quote becomes an item of its own, so "A1"x,B2 gives three.
TEST(OnCourtSplitting, CommaTextIsCutIntoTheItemsTheServerMeant) {
    const struct {
        const char* value;
        QStringList items;
    } cases[] = {
        {"A1,B2", {QStringLiteral("A1"), QStringLiteral("B2")}},
        {"A1, B2", {QStringLiteral("A1"), QStringLiteral(" B2")}},
        {"A1,,B2", {QStringLiteral("A1"), QString(), QStringLiteral("B2")}},
        {"A1,", {QStringLiteral("A1"), QString()}},
        {",A1", {QString(), QStringLiteral("A1")}},
        {"A1,A1", {QStringLiteral("A1"), QStringLiteral("A1")}},
        {"\"A,1\",B2", {QStringLiteral("A,1"), QStringLiteral("B2")}},
        {"\"A\"\"1\"", {QStringLiteral("A\"1")}},
        {"\"\",A1", {QString(), QStringLiteral("A1")}},
        {"\"A1\"x,B2", {QStringLiteral("A1"), QStringLiteral("x"), QStringLiteral("B2")}},
        {"\"A1\" ,B2", {QStringLiteral("A1"), QStringLiteral(" "), QStringLiteral("B2")}},
        {"\"A1,B2", {QStringLiteral("A1,B2")}},
        {"A\"1\",B2", {QStringLiteral("A\"1\""), QStringLiteral("B2")}},
        {" A1 ", {QStringLiteral(" A1 ")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(splitCommaText(QString::fromUtf8(c.value)), c.items);
    }
}

TEST(OnCourtCodes, ACodeIsOnCourtWhenAnItemEqualsItWithoutLetterCase) {
    OnCourtCodes codes;
    codes.append(u"a1, B2,\"C,3\"");
    // A second append adds to the codes already held.
    codes.append(u"äb");
    EXPECT_TRUE(codes.contains(QStringLiteral("A1")));
    EXPECT_TRUE(codes.contains(QStringLiteral("C,3")));
    EXPECT_TRUE(codes.contains(QString::fromUtf8("ÄB")));
    // The blank after the comma is part of the item, so " b2" matches and "B2" does not.
    EXPECT_TRUE(codes.contains(QStringLiteral(" b2")));
    EXPECT_FALSE(codes.contains(QStringLiteral("B2")));
    EXPECT_FALSE(codes.contains(QStringLiteral("A")));
}

TEST(OnCourtCodes, AnEmptyValueAddsNoEmptyItem) {
    OnCourtCodes codes;
    codes.append(u"");
    EXPECT_FALSE(codes.contains(QString()));
    // The trailing comma makes a second, empty item, which an empty code then matches.
    codes.append(u"A1,");
    EXPECT_TRUE(codes.contains(QString()));
}

} // namespace
