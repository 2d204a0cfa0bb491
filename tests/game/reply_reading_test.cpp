/*
 * Feeds short replies to ApplyReply and compares the snapshot it leaves. Small builders make the
 * expected snapshots: each starts from a default TXMLData and sets only the fields its rule
 * touches. Usable replies run against an empty snapshot, so what it holds afterwards came from
 * that reply alone. Replies that are no usable document run against one already filled from
 * game.xml, where an unwanted change would show. Points and fouls that do not convert are the
 * third outcome: ApplyReply throws instead of returning.
 */
#include <gtest/gtest.h>

#include <QString>

#include "common/int_conversion.h"
#include "game/reply_extraction.h"
#include "game_replies.h"

namespace {

// The children land in the first PARTIALS element, which is the home team's, so the expected
// values are home fields.
QString partials(const char* children) {
    return QStringLiteral("<dsTV><PARTIALS>%1</PARTIALS></dsTV>").arg(QString::fromUtf8(children));
}

struct ReadingCase {
    const char* what;
    QString reply;
    // The complete snapshot after the reply, so {} states that the reply is accepted but nothing
    // is read from it.
    TXMLData expected;
};

TXMLData homeNamed(const char* name) {
    TXMLData data;
    data.TeamHomeName = QString::fromUtf8(name);
    return data;
}

// Score and quarters are given separately because the score cannot always stand for the plain sum:
// 2147483647 and 1 are kept as quarters while their sum wraps to -2147483648.
TXMLData homeScored(int score, const PeriodScores& periods) {
    TXMLData data;
    data.TeamHomeScore = score;
    data.teamHomePeriods = periods;
    return data;
}

// Needs both codes, since the order of the PARTIALS elements decides the team: the first is home,
// the second guest.
TXMLData teamCodes(const char* home, const char* guest) {
    TXMLData data;
    data.TeamHomeCode = QString::fromUtf8(home);
    data.TeamGuestCode = QString::fromUtf8(guest);
    return data;
}

// The home fouls are there for the case that mixes the sections' order; the other cases leave them
// at 0.
TXMLData lonePlayer(const TPlayer& row, int homeFouls = 0) {
    TXMLData data;
    data.TeamHomeFouls = homeFouls;
    data.Player.push_back(row);
    return data;
}

// Quarters and points are converted differently. A quarter's text is not trimmed first: " 12"
// gives 12, but "12 " gives 0, and so does a number followed by a line break. Points are trimmed,
// so 14 on an indented line of its own is read as 14. Signs and hexadecimal count in quarters: +7,
// $10, 0x10 and -3 add up to 7 + 16 + 16 - 3 = 36.
TEST(ReplyReading, EachRuleReadsItsValueFromOneReply) {
    // The marks of a new row that brings something to show. A name, points, fouls or being on
    // court makes a new row Changed; a player's code or the captain's mark alone does not, so
    // those rows expect MarkFound without MarkChanged.
    const unsigned fresh = MarkChanged | MarkFound;
    // Several cases place a trap behind the value that counts. In the one with two points values,
    // the second PNTS is "x" and the second CM is "y", which would throw if they were read. For
    // the captain's mark, the first (*) is cut out and the ends are trimmed: "Max (*)" becomes
    // "Max", while "Max (*) Jr" keeps both inner blanks. In the last case the player stands before
    // the PLAYING list that names him and is still Active, so the marking cannot depend on the
    // sections' order.
    const ReadingCase cases[] = {
        {"section names ignore letter case",
         QStringLiteral("<dsTV><partials><TEAMNM>Alba</TEAMNM></partials></dsTV>"),
         homeNamed("Alba")},
        {"only the letters a to z are compared without case",
         QString::fromUtf8("<dsTV><PARTİALS><TEAMNM>Alba</TEAMNM></PARTİALS></dsTV>"),
         {}},
        {"child names keep their letter case", partials("<teamnm>Alba</teamnm>"), {}},
        {"a text is trimmed of line breaks and indentation",
         partials("<TEAMNM>\n      Alba Nord\t\n    </TEAMNM>"), homeNamed("Alba Nord")},
        {"only characters up to 0x20 are trimmed",
         partials("<TEAMNM>\xC2\xA0"
                  "Alba\xC2\xA0</TEAMNM>"),
         homeNamed("\xC2\xA0"
                   "Alba\xC2\xA0")},
        {"only the first text node counts", partials("<TEAMNM>Alba<!-- x -->Nord</TEAMNM>"),
         homeNamed("Alba")},
        {"a CDATA section is passed over", partials("<TEAMNM><![CDATA[Alba]]>Nord</TEAMNM>"),
         homeNamed("Nord")},
        {"a first text node of blanks reads as empty",
         partials("<TEAMNM> <b>Alba</b>Nord</TEAMNM>"),
         {}},
        {"a nested element is no text", partials("<TEAMNM><b>Alba</b></TEAMNM>"), {}},
        {"entities are decoded", partials("<TEAMNM>A &amp; B &#228;</TEAMNM>"),
         homeNamed("A & B ä")},
        {"the first child of a name counts", partials("<TEAMNM>Alba</TEAMNM><TEAMNM>X</TEAMNM>"),
         homeNamed("Alba")},
        {"the four quarters add up and are kept as given",
         partials("<Q4>40</Q4><Q2>20</Q2><Q1>10</Q1><Q3>30</Q3>"),
         homeScored(100, {10, 20, 30, 40})},
        {"a blank before a quarter's number is allowed", partials("<Q1> 12</Q1>"),
         homeScored(12, {12, 0, 0, 0})},
        {"a blank after a quarter's number makes it 0", partials("<Q1>12 </Q1><Q2>1</Q2>"),
         homeScored(1, {0, 1, 0, 0})},
        {"a quarter on an indented line of its own counts 0",
         partials("<Q1>\n      12\n    </Q1><Q2>1</Q2>"), homeScored(1, {0, 1, 0, 0})},
        {"a sign and hexadecimal quarters convert",
         partials("<Q1>+7</Q1><Q2>$10</Q2><Q3>0x10</Q3><Q4>-3</Q4>"),
         homeScored(36, {7, 16, 16, -3})},
        {"a quarter that is no number counts 0", partials("<Q1>zwölf</Q1><Q2></Q2><Q3/><Q4>5</Q4>"),
         homeScored(5, {0, 0, 0, 5})},
        {"a quarter beyond 32 bits counts 0", partials("<Q1>2147483648</Q1><Q2>5</Q2>"),
         homeScored(5, {0, 5, 0, 0})},
        {"the quarter sum wraps at 32 bits, the quarters stay as given",
         partials("<Q1>2147483647</Q1><Q2>1</Q2>"),
         homeScored(-2147483647 - 1, {2147483647, 1, 0, 0})},
        {"a third PARTIALS element is ignored",
         QStringLiteral("<dsTV><PARTIALS><TEAMCD>A</TEAMCD></PARTIALS>"
                        "<PARTIALS><TEAMCD>B</TEAMCD></PARTIALS>"
                        "<PARTIALS><TEAMCD>C</TEAMCD></PARTIALS></dsTV>"),
         teamCodes("A", "B")},
        {"points on an indented line of their own are a number",
         QStringLiteral("<dsTV><STATS><PLYRCD>P</PLYRCD><PNTS>\n      14\n    </PNTS>"
                        "<CM>$2</CM></STATS></dsTV>"),
         lonePlayer(playerRow("", "", "", 2, 14, fresh, "P"))},
        {"the first of two points values counts",
         QStringLiteral("<dsTV><STATS><PLYRCD>P</PLYRCD><PNTS>3</PNTS><CM>1</CM><PNTS>x</PNTS>"
                        "<CM>y</CM></STATS></dsTV>"),
         lonePlayer(playerRow("", "", "", 1, 3, fresh, "P"))},
        {"a trailing (*) and the blank before it are removed: the player is captain",
         QStringLiteral("<dsTV><STATS><PLYRCD>P</PLYRCD><PLYRNM>Max (*)</PLYRNM>"
                        "<PNTS>0</PNTS><CM>0</CM></STATS></dsTV>"),
         lonePlayer(playerRow("Max", "", "", 0, 0, fresh | MarkCaptain, "P"))},
        {"only the first (*) is removed",
         QStringLiteral("<dsTV><STATS><PLYRCD>P</PLYRCD><PLYRNM>(*)(*)Max</PLYRNM>"
                        "<PNTS>0</PNTS><CM>0</CM></STATS></dsTV>"),
         lonePlayer(playerRow("(*)Max", "", "", 0, 0, fresh | MarkCaptain, "P"))},
        {"blanks around an inner (*) stay",
         QStringLiteral("<dsTV><STATS><PLYRCD>P</PLYRCD><PLYRNM>Max (*) Jr</PLYRNM>"
                        "<PNTS>0</PNTS><CM>0</CM></STATS></dsTV>"),
         lonePlayer(playerRow("Max  Jr", "", "", 0, 0, fresh | MarkCaptain, "P"))},
        {"a (*) alone is the captain without a name",
         QStringLiteral("<dsTV><STATS><PLYRCD>P</PLYRCD><PLYRNM> (*) </PLYRNM>"
                        "<PNTS>0</PNTS><CM>0</CM></STATS></dsTV>"),
         lonePlayer(playerRow("", "", "", 0, 0, MarkFound | MarkCaptain, "P"))},
        {"a star without its brackets is no captain's mark",
         QStringLiteral("<dsTV><STATS><PLYRCD>P</PLYRCD><PLYRNM>Max *</PLYRNM>"
                        "<PNTS>0</PNTS><CM>0</CM></STATS></dsTV>"),
         lonePlayer(playerRow("Max *", "", "", 0, 0, fresh, "P"))},
        {"the player's code is trimmed",
         QStringLiteral("<dsTV><STATS><PLYRCD>\n  P7 \n</PLYRCD><PNTS>0</PNTS><CM>0</CM>"
                        "</STATS></dsTV>"),
         lonePlayer(playerRow("", "", "", 0, 0, MarkFound, "P7"))},
        {"a new row that holds only empty values and zeros is not marked changed",
         QStringLiteral("<dsTV><STATS><PLYRCD>P</PLYRCD><PNTS>0</PNTS><CM>0</CM></STATS></dsTV>"),
         lonePlayer(playerRow("", "", "", 0, 0, MarkFound, "P"))},
        {"an on-court code matches without letter case",
         QStringLiteral("<dsTV><PARTIALS><PLAYING>a1</PLAYING></PARTIALS>"
                        "<STATS><PLYRCD>A1</PLYRCD><PNTS>0</PNTS><CM>0</CM></STATS></dsTV>"),
         lonePlayer(playerRow("", "", "", 0, 0, MarkActive | fresh, "A1"))},
        {"a blank after a comma belongs to the next on-court code",
         QStringLiteral("<dsTV><PARTIALS><PLAYING>A1, B2</PLAYING></PARTIALS>"
                        "<STATS><PLYRCD>B2</PLYRCD><PNTS>0</PNTS><CM>0</CM></STATS></dsTV>"),
         lonePlayer(playerRow("", "", "", 0, 0, MarkFound, "B2"))},
        {"the guest's on-court codes count as well",
         QStringLiteral("<dsTV><PARTIALS/><PARTIALS><PLAYING>B2</PLAYING></PARTIALS>"
                        "<STATS><PLYRCD>B2</PLYRCD><PNTS>0</PNTS><CM>0</CM></STATS></dsTV>"),
         lonePlayer(playerRow("", "", "", 0, 0, MarkActive | fresh, "B2"))},
        {"sections may come in any order",
         QStringLiteral("<dsTV><stats><PLYRCD>A1</PLYRCD><PNTS>3</PNTS><CM>0</CM></stats>"
                        "<Fouls><TEAMAPERIOD>2</TEAMAPERIOD></Fouls>"
                        "<PARTIALS><PLAYING>A1</PLAYING></PARTIALS></dsTV>"),
         lonePlayer(playerRow("", "", "", 0, 3, MarkActive | fresh, "A1"), 2)},
    };
    for (const ReadingCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new snapshot for each case keeps rows and names of the case before from being merged
        // in.
        TXMLData data;
        // This also holds for the cases that expect an empty snapshot: an unknown section or child
        // name is passed over and does not stop the poll.
        EXPECT_TRUE(ApplyReply(data, c.reply).proceed);
        EXPECT_EQ(data, c.expected);
    }
}

// What may surround the root: an XML declaration, blanks and line breaks on both sides, a comment
// after it, and a byte-order mark as the first character.
TEST(ReplyReading, WellFormedDocumentsAroundTheRootAreRead) {
    // One body for all the replies, so a failure can only come from what was put around it.
    const QString body = QStringLiteral("<dsTV><PARTIALS><TEAMNM>Alba</TEAMNM></PARTIALS></dsTV>");
    const QString replies[] = {
        QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n") + body,
        QStringLiteral("\r\n  ") + body + QStringLiteral("\r\n"),
        body + QStringLiteral("<!-- Ende -->"),
        QChar(0xFEFF) + body,
    };
    for (const QString& reply : replies) {
        SCOPED_TRACE(reply.toStdString());
        TXMLData data;
        EXPECT_TRUE(ApplyReply(data, reply).proceed);
        EXPECT_EQ(data.TeamHomeName, QStringLiteral("Alba"));
    }
}

TEST(ReplyReading, AReplyThatIsNoUsableDsTvDocumentEndsThePollWithoutChanges) {
    // The new name differs from the one game.xml gives the home team, so a reply that was read in
    // spite of its fault would show in the comparison.
    const QString newTeam = QStringLiteral("<PARTIALS><TEAMNM>Neu</TEAMNM></PARTIALS>");
    // In many cases the team's data comes complete before the fault, for example before an
    // unclosed root or text after it. They fail if values are taken over while the document is
    // still being read.
    const struct {
        const char* what;
        QString reply;
    } cases[] = {
        {"plain text", QStringLiteral("Das ist kein XML.")},
        {"empty", QString()},
        {"blanks and line breaks only", QStringLiteral("  \r\n")},
        {"a root named DSTV", QStringLiteral("<DSTV>") + newTeam + QStringLiteral("</DSTV>")},
        {"an element left open", QStringLiteral("<dsTV>") + newTeam},
        {"end tags that do not match",
         QStringLiteral("<dsTV>") + newTeam + QStringLiteral("</dstv>")},
        {"a second element after the root",
         QStringLiteral("<dsTV>") + newTeam + QStringLiteral("</dsTV><dsTV/>")},
        {"text after the root", QStringLiteral("<dsTV>") + newTeam + QStringLiteral("</dsTV>Ende")},
        {"text before the root",
         QStringLiteral("Antwort: <dsTV>") + newTeam + QStringLiteral("</dsTV>")},
        {"a NUL character after the root", QStringLiteral("<dsTV>") + newTeam +
                                               QStringLiteral("</dsTV>") + QChar(0) +
                                               QStringLiteral("<x")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TXMLData data;
        // The snapshot is filled first because an empty one could not show that a bad reply had
        // cleared it.
        ApplyReply(data, fixtureReply("game.xml"));
        const TXMLData before = data;
        const ReplyOutcome outcome = ApplyReply(data, c.reply);
        EXPECT_FALSE(outcome.proceed);
        // Both change flags must stay false along with proceed, so a caller that looks at them
        // alone sees no change either.
        EXPECT_FALSE(outcome.ScoreChanged);
        EXPECT_FALSE(outcome.TeamFoulsChanged);
        EXPECT_EQ(data, before);
    }
}

// Unlike a quarter, which counts 0 when it is no number, points and fouls must convert. The
// message quotes the trimmed text, so " zwölf" with its line break is reported as 'zwölf', and a
// missing element reads like an empty one.
TEST(ReplyReading, PointsOrFoulsThatAreNoNumberFailWithTheOperatorsMessage) {
    // Each case spoils one value and keeps the other a number: the fouls case has 4 points, so its
    // error can only come from "x".
    const struct {
        const char* what;
        const char* values;
        const char* message;
    } cases[] = {
        {"points missing", "<CM>1</CM>", "'' ist kein gültiger Integerwert"},
        {"points empty", "<PNTS/><CM>1</CM>", "'' ist kein gültiger Integerwert"},
        {"points in words", "<PNTS> zwölf\n</PNTS><CM>1</CM>",
         "'zwölf' ist kein gültiger Integerwert"},
        {"a blank inside the points", "<PNTS>1 2</PNTS><CM>1</CM>",
         "'1 2' ist kein gültiger Integerwert"},
        {"fouls not a number", "<PNTS>4</PNTS><CM>x</CM>", "'x' ist kein gültiger Integerwert"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString reply = QStringLiteral("<dsTV><STATS><PLYRCD>P</PLYRCD>%1</STATS></dsTV>")
                                  .arg(QString::fromUtf8(c.values));
        TXMLData data;
        try {
            ApplyReply(data, reply);
            // Reached only when ApplyReply returns; without it, a reply that was wrongly accepted
            // would pass unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const ConversionError& error) {
            // The text is compared to the letter, as it is the wording the operator gets to see.
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

} // namespace
