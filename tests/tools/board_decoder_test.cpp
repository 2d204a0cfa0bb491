/*
 * Checks the board's input path in two halves: the decoder, which turns one complete line into a
 * typed value, and the splitter, which cuts a byte stream into such lines. Decoder tests either
 * give literal bytes or build a line with a small writer and read it back, so a change to the line
 * format has to be made in that writer too. Splitter tests feed chunks and look at two things, the
 * pieces handed out and the bytes still pending. Input that can't be read is expected back as a
 * value holding its bytes and a reason.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tools/boardview/board_decoder.h"
#include "tools/boardview/board_line_splitter.h"
#include "records/visible_bytes.h"

namespace {

// Spaces in the test bytes only group the fields for the reader and are removed before conversion.
QByteArray hex(const char* text) {
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Builds the expected value with the ambiguous flag off, so a test that compares whole rows also
// demands an unambiguous reading unless it clears the flag first.
PlayerRowLine row(BoardSide team, const char* nr, int fouls, int points, bool onCourt, int index,
                  const QString& name) {
    return {team, QString::fromUtf8(nr), fouls, points, onCourt, index, name, false};
}

// A line as the connector's writer composes it, from the field rules, for round trips.
QByteArray composeLine(BoardSide team, const QByteArray& nr, int fouls, int points, bool onCourt,
                       int index, const QByteArray& name13) {
    // The guest literal is split after the escape because a hex escape in C++ takes every hex
    // digit that follows, and the command letter a is one. The backtick of the home command is
    // not, so that literal can stay whole.
    QByteArray line = team == BoardSide::Home ? "\x1B` 0"
                                              : "\x1B"
                                                "a 0";
    // Anything but a two-character jersey gets one space in front, and nothing is cut: "7" becomes
    // " 7", "123" becomes four characters, and an empty jersey a single space. The fields after it
    // move accordingly, which is why the decoder can't rely on fixed offsets.
    line += nr.size() == 2 ? nr : " " + nr;
    line += QByteArray::number(fouls);
    line += (points <= 9 ? " " : "") + QByteArray::number(points);
    line += onCourt ? "1" : "0";
    line += (index <= 9 ? " " : "") + QByteArray::number(index);
    return line + name13 + "\r";
}

TEST(BoardDecoder, DecodesTheWorkedExamplesByteForByte) {
    const QString padding(13, u' ');
    // The first case reads as escape, backtick, space, 0, then " 7" jersey, "2" fouls, "15"
    // points, "1" on court, " 3" row and 13 name bytes. The last case starts with the same two
    // bytes but is a score, " 78" and "102", so the command byte alone doesn't decide the type.
    const struct {
        const char* bytes;
        BoardLine expected;
    } cases[] = {
        {"1B602030 2037 32 3135 31 2033 4D617820 4D757374 65726D61 6E 0D",
         row(BoardSide::Home, "7", 2, 15, true, 3, QStringLiteral("Max Musterman"))},
        {"1B612030 3132 34 2038 30 3130 4D2E204D 75737465 726D616E 6E 0D",
         row(BoardSide::Guest, "12", 4, 8, false, 10, QStringLiteral("M. Mustermann"))},
        {"1B612030 2020 30 2030 30 3132 20202020202020202020202020 0D",
         row(BoardSide::Guest, "", 0, 0, false, 12, padding)},
        {"1B622033 0D", TeamFoulsLine{BoardSide::Home, 3}},
        {"1B63203130 0D", TeamFoulsLine{BoardSide::Guest, 10}},
        {"1B60 203738 313032 0D", ScoreLine{78, 102}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.bytes);
        EXPECT_EQ(decodeBoardLine(hex(test.bytes)), test.expected);
    }
}

// Jersey, fouls and points have no fixed width; these are the widths the writer produces.
TEST(BoardDecoder, ReadsVariableWidthFieldsBackAsTheyWereWritten) {
    const QByteArray jerseys[] = {"", "7", "12", "123", "  "};
    const int fouls[] = {0, 4, 10, 12, -1};
    const int points[] = {-3, 0, 9, 10, 15, 99, 100, 250};
    const int indexes[] = {0, 9, 10, 13, 14};
    int checked = 0;
    for (const QByteArray& nr : jerseys)
        for (int foul : fouls)
            for (int point : points) {
                // A jersey of two spaces is sent as it is but must read back as empty, so the
                // expectation uses the trimmed text.
                const QByteArray shown = nr.trimmed();
                const int unusual = (shown.size() < 1 || shown.size() > 2 ? 1 : 0) +
                                    (foul < 0 || foul > 9 ? 1 : 0) +
                                    (point < 0 || point > 99 ? 1 : 0);
                // Two unusual values, or long fouls beside long points, can be read more
                // than one way: those are the ambiguity test's cases.
                if (unusual > 1 || (foul >= 10 && point >= 10))
                    continue;
                // The count of lines checked so far also picks the row and the on-court mark,
                // which varies both without two more loops. Of the 200 combinations 80 get this
                // far, and the check after the loops makes sure the filter above doesn't quietly
                // skip nearly everything.
                const int index = indexes[checked % 5];
                const QByteArray line = composeLine(BoardSide::Guest, nr, foul, point, checked % 2,
                                                    index, "Jan-Ole M\xF6lle");
                SCOPED_TRACE(visibleBytes(line).toStdString());
                PlayerRowLine expected = row(BoardSide::Guest, shown.constData(), foul, point,
                                             checked % 2, index, QStringLiteral("Jan-Ole Mölle"));
                BoardLine decoded = decodeBoardLine(line);
                ASSERT_TRUE(std::holds_alternative<PlayerRowLine>(decoded));
                if (unusual == 0) {
                    EXPECT_FALSE(std::get<PlayerRowLine>(decoded).ambiguous);
                }
                // One unusual value may still leave the line flagged as ambiguous, and that is
                // accepted here. Clearing the flag lets the comparison cover all the other fields.
                std::get<PlayerRowLine>(decoded).ambiguous = false;
                EXPECT_EQ(decoded, BoardLine(expected));
                ++checked;
            }
    EXPECT_GT(checked, 60);
}

TEST(BoardDecoder, TakesTheShortFoulsWhenLongFoulsAndLongPointsCannotBeToldApart) {
    // Jersey 12 with 12 fouls and 15 points gives the same bytes as 1 foul and 215 points.
    const BoardLine decoded =
        decodeBoardLine(composeLine(BoardSide::Home, "12", 12, 15, true, 0, "Ben R\xF6\xDFler   "));
    // Both readings share the digits 12 12 15 1, which also split as 12 1 215 1. The decoder must
    // settle on one of them and say so through the flag.
    ASSERT_TRUE(std::holds_alternative<PlayerRowLine>(decoded));
    const auto& line = std::get<PlayerRowLine>(decoded);
    EXPECT_EQ(line.nr, QStringLiteral("12"));
    EXPECT_EQ(line.fouls, 1);
    EXPECT_EQ(line.points, 215);
    EXPECT_TRUE(line.ambiguous);
    EXPECT_EQ(line.name, QStringLiteral("Ben Rößler   "));
}

TEST(BoardDecoder, ReadsNamesAsWindows1252) {
    // The bytes 80, 8A, 9A and 9F are printable in Windows-1252 but control characters in Latin-1,
    // so a decoder using Latin-1 would fail here even though the umlauts agree in both.
    const BoardLine decoded = decodeBoardLine(composeLine(
        BoardSide::Home, "5", 1, 2, false, 1, "\xC4\xD6\xDC\xE4\xF6\xFC\xDF \x80\x8A\x9A\x9F\xE9"));
    ASSERT_TRUE(std::holds_alternative<PlayerRowLine>(decoded));
    EXPECT_EQ(std::get<PlayerRowLine>(decoded).name, QStringLiteral("ÄÖÜäöüß €ŠšŸé"));
}

TEST(BoardDecoder, ReportsEveryLineItCannotReadWithItsBytes) {
    const QByteArray good = composeLine(BoardSide::Home, "7", 2, 15, true, 3, "Max Musterman");
    QByteArray badMark = good;
    // The offset adds up the fields before the on-court mark: 4 bytes of head, 2 of jersey, 1 of
    // fouls and 2 of points. The row number starts one byte later.
    badMark[4 + 2 + 1 + 2] = '2';
    QByteArray badRow = good;
    badRow[4 + 2 + 1 + 2 + 1] = 'x';
    // Covers an empty line, a missing escape, a missing carriage return, unknown or empty
    // commands, team fouls without a clean number, a row cut short and bad single fields. In the
    // last one the points would have to read as "-0", which the number formatting of the writer
    // never gives.
    const QByteArray cases[] = {
        "",
        "Max Musterman\r",
        good.chopped(1),
        "\x1Bz\r",
        "\x1B\r",
        "\x1B"
        "b \r",
        "\x1B"
        "c 1x\r",
        "\x1B` 0 72\r",
        badMark,
        badRow,
        "\x1B` 0 7x151 3Max Musterman\r",
        "\x1B` 0 72 -01 3Max Musterman\r",
    };
    for (const QByteArray& bytes : cases) {
        SCOPED_TRACE(visibleBytes(bytes).toStdString());
        const BoardLine decoded = decodeBoardLine(bytes);
        ASSERT_TRUE(std::holds_alternative<UndecodableLine>(decoded));
        EXPECT_EQ(std::get<UndecodableLine>(decoded).bytes, bytes);
        EXPECT_FALSE(std::get<UndecodableLine>(decoded).reason.isEmpty());
    }
}

TEST(BoardLineSplitter, CutsLinesAtCarriageReturnsWhereverTheChunksEnd) {
    const QByteArray first = composeLine(BoardSide::Home, "7", 2, 15, true, 3, "Max Musterman");
    const QByteArray second = "\x1B"
                              "c 10\r";
    const QByteArray stream = first + second + first;
    // A player row is 26 bytes long, so that chunk size ends exactly on the first carriage return,
    // while 100 delivers all 58 bytes at once.
    for (qsizetype chunk : {1, 3, 7, 26, 100}) {
        SCOPED_TRACE(chunk);
        BoardLineSplitter splitter;
        std::vector<QByteArray> pieces;
        for (qsizetype at = 0; at < stream.size(); at += chunk)
            for (QByteArray& piece : splitter.feed(
                     QByteArrayView(stream).sliced(at, std::min(chunk, stream.size() - at))))
                pieces.push_back(piece);
        EXPECT_EQ(pieces, (std::vector<QByteArray>{first, second, first}));
        EXPECT_TRUE(splitter.pending().isEmpty());
    }
}

TEST(BoardLineSplitter, CutsNoiseBeforeAnEscapeOffSoTheCommandStillDecodes) {
    BoardLineSplitter splitter;
    // The noise comes out as a piece of its own instead of being dropped, and the bytes after the
    // last carriage return wait for more input.
    const std::vector<QByteArray> pieces = splitter.feed("ter\x1B"
                                                         "b 4\rxy");
    EXPECT_EQ(pieces, (std::vector<QByteArray>{"ter", "\x1B"
                                                      "b 4\r"}));
    EXPECT_EQ(splitter.pending(), "xy");
}

TEST(BoardLineSplitter, HandsOutARunWithoutCarriageReturnOnceItReachesTheLimit) {
    BoardLineSplitter splitter;
    const std::vector<QByteArray> pieces =
        splitter.feed(QByteArray(BoardLineSplitter::maxPieceLength + 10, 'x'));
    // The limit keeps the buffer from growing without end when no carriage return arrives; the ten
    // bytes beyond it start the next piece.
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].size(), BoardLineSplitter::maxPieceLength);
    EXPECT_EQ(splitter.pending().size(), 10);
}

} // namespace
