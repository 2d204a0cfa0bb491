/*
 * Drives BoardWriter against an in-memory port and checks which lines a poll writes, in what
 * order, and what it leaves in the player list. writePoll writes the rows marked as changed,
 * appends blank rows to a team short of 14 and, when asked, ends with the two team-foul lines. A
 * closed port is opened only when a line is due, after the selection callback has run. A lost line
 * does not keep its row marked, so portBackAfterLoss has to tell the caller when to mark the whole
 * board again.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "board/board_output.h"

namespace {

// An in-memory port that can refuse to open, lose its device or give lines up; it records
// every line it delivers.
class FakePort : public ScoreboardPort {
public:
    bool opens = true;
    bool takesLines = true;
    int connectCalls = 0;
    std::vector<QByteArray> sent;

    bool Connected() const override { return open_; }
    // Takes the open state from opens at each call, so a test brings the port back by setting
    // opens again.
    bool Connect() override {
        ++connectCalls;
        open_ = opens;
        return open_;
    }
    // A refused line leaves the port open, which sets a line given up apart from a lost device.
    bool SendString(const QByteArray& bytes) override {
        if (takesLines)
            sent.push_back(bytes);
        return takesLines;
    }
    void loseDevice() { open_ = false; }

private:
    bool open_ = false;
};

// "home 3 Name", "guest 12", "fouls home 3": which board row a line writes, and with what.
std::string summary(const QByteArray& line) {
    if (line.startsWith("\x1B"
                        "b ") ||
        line.startsWith("\x1B"
                        "c "))
        return std::string(line[1] == 'b' ? "fouls home " : "fouls guest ") +
               line.mid(3, line.size() - 4).toStdString();
    // Counts from the end, because the fields in front vary in width while the last 16 bytes are
    // two for the row, 13 for the name and CR. In a 26-byte line the row starts at offset 10 and
    // the name at 12.
    const std::string team = line.startsWith("\x1B` 0") ? "home " : "guest ";
    const QByteArray boardRow = line.mid(line.size() - 16, 2).trimmed();
    const QByteArray name = line.mid(line.size() - 14, 13).trimmed();
    return team + boardRow.toStdString() + (name.isEmpty() ? "" : " " + name.toStdString());
}

TPlayer teamRow(const char* code, const char* name, bool changed = true) {
    TPlayer row;
    row.Code = QString::fromUtf8(code);
    row.Name = QString::fromUtf8(name);
    row.Nr = QStringLiteral("4");
    row.Changed = changed;
    row.Found = true;
    return row;
}

// Both ends are included: 3 to 13 gives 11 lines. They carry no name, as summary leaves it out for
// a blank row.
std::vector<std::string> paddingLines(const char* team, int from, int to) {
    std::vector<std::string> lines;
    for (int row = from; row <= to; ++row)
        lines.push_back(std::string(team) + " " + std::to_string(row));
    return lines;
}

std::vector<std::string> joined(std::vector<std::string> first,
                                const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

class BoardOutput : public ::testing::Test {
protected:
    BoardOutput() {
        data.TeamHomeCode = QStringLiteral("HOM");
        data.TeamGuestCode = QStringLiteral("GST");
    }

    std::vector<std::string> writtenLines() const {
        std::vector<std::string> lines;
        for (const QByteArray& line : port.sent)
            lines.push_back(summary(line));
        return lines;
    }

    void addTeam(const char* code, int players, bool changed) {
        for (int i = 0; i < players; ++i)
            data.Player.push_back(teamRow(code, ("P" + std::to_string(i)).c_str(), changed));
    }

    FakePort port;
    bool portChosen = true;
    int selections = 0;
    // The callback stands for the choice of a port. It runs before each attempt to open, and its
    // exception keeps Connect from being called.
    BoardWriter writer{port, [this] {
                           ++selections;
                           if (!portChosen)
                               throw std::runtime_error("Kein Eintrag der Liste ist ausgewählt");
                       }};
    TXMLData data;
};

} // namespace

// Home has three players and gets 11 blank rows, guest has 14 and gets none, so the list grows
// from 17 to 28. Berta is unchanged and not written but still takes index 1, which puts Carla on
// row 2.
TEST_F(BoardOutput, PadsEachTeamToFourteenRowsAndNumbersRowsWithinTheirTeam) {
    data.Player = {teamRow("HOM", "Anna"), teamRow("GST", "Gabi"), teamRow("HOM", "Berta", false),
                   teamRow("HOM", "Carla")};
    addTeam("GST", 13, false);

    writer.writePoll(data, false, 0);

    EXPECT_EQ(writtenLines(),
              joined({"home 0 Anna", "guest 0 Gabi", "home 2 Carla"}, paddingLines("home", 3, 13)));
    EXPECT_EQ(data.Player.size(), 4u + 13u + 11u);
    for (const TPlayer& row : data.Player)
        EXPECT_FALSE(row.Changed);
}

// A row that matches neither team code is passed over: Berta, fourth in the list, gets home row 1,
// and the blank rows start at 2.
TEST_F(BoardOutput, GivesRowsWithoutATeamNoLineNoIndexAndKeepsTheirMark) {
    data.Player = {teamRow("HOM", "Anna"), teamRow("", "Nobody"), teamRow("XYZ", "Stranger"),
                   teamRow("HOM", "Berta")};
    addTeam("GST", 14, false);

    writer.writePoll(data, false, 0);

    EXPECT_EQ(writtenLines(), joined({"home 0 Anna", "home 1 Berta"}, paddingLines("home", 2, 13)));
    EXPECT_TRUE(data.Player[1].Changed);
    EXPECT_TRUE(data.Player[2].Changed);
}

TEST_F(BoardOutput, WritesARowThatEqualsBothTeamCodesAsAGuestRow) {
    // With equal codes each row matches both teams, and the guest prefix wins.
    data.TeamHomeCode = data.TeamGuestCode = QStringLiteral("ONE");
    addTeam("ONE", 12, true);

    writer.writePoll(data, false, 0);

    // Both counts are taken before padding, so each team adds two rows, all of them guest rows.
    std::vector<std::string> expected;
    for (int i = 0; i < 12; ++i)
        expected.push_back("guest " + std::to_string(i) + " P" + std::to_string(i));
    // Twelve players and two blank rows for each team make 16, so the row numbers run up to 15
    // instead of 13.
    EXPECT_EQ(writtenLines(), joined(expected, paddingLines("guest", 12, 15)));
}

TEST_F(BoardOutput, NeverWritesTheRowsOfATeamWithAnEmptyCode) {
    data.TeamGuestCode.clear();
    addTeam("HOM", 14, false);
    // Ghost's code equals the cleared guest code, yet the row gets no line, and the guest side
    // gets no blank rows either.
    data.Player.push_back(teamRow("", "Ghost"));

    writer.writePoll(data, true, 0);

    EXPECT_EQ(writtenLines(), (std::vector<std::string>{"fouls home 0", "fouls guest 0"}));
}

TEST_F(BoardOutput, WritesNothingAndLeavesThePortClosedWhenNothingChanged) {
    // Full teams matter here: blank rows added to a shorter team would be written and would open
    // the port.
    addTeam("HOM", 14, false);
    addTeam("GST", 14, false);

    writer.writePoll(data, false, 0);

    EXPECT_TRUE(port.sent.empty());
    EXPECT_EQ(port.connectCalls, 0);
    EXPECT_EQ(selections, 0);
}

TEST_F(BoardOutput, WritesBothTeamFoulLinesHomeFirstAfterThePlayerLines) {
    addTeam("HOM", 14, false);
    addTeam("GST", 14, false);
    // Index 20 is the seventh guest row, after 14 home rows, hence "guest 6".
    data.Player[20].Changed = true;
    data.TeamHomeFouls = 3;
    data.TeamGuestFouls = 10;

    writer.writePoll(data, true, 0);

    EXPECT_EQ(writtenLines(),
              (std::vector<std::string>{"guest 6 P6", "fouls home 3", "fouls guest 10"}));
    // Three lines share one opening, because the port stays open after the first.
    EXPECT_EQ(port.connectCalls, 1);
    EXPECT_EQ(selections, 1);
}

TEST_F(BoardOutput, TriesThePortAgainForEveryLineWhileItCannotBeOpened) {
    port.opens = false;
    addTeam("HOM", 13, false);
    addTeam("GST", 14, false);
    data.Player[0].Changed = true;

    writer.writePoll(data, true, 0);

    // Row 0, the home padding row, the team-foul step.
    EXPECT_EQ(port.connectCalls, 3);
    EXPECT_EQ(selections, 3);
    EXPECT_TRUE(port.sent.empty());
    // The mark goes although the line was lost, so a later poll cannot repair the row from its
    // mark alone.
    EXPECT_FALSE(data.Player[0].Changed);
}

TEST_F(BoardOutput, DropsPlayerLinesButEndsThePollAtTheTeamFoulsWhenNoPortIsChosen) {
    portChosen = false;
    addTeam("HOM", 14, true);
    addTeam("GST", 14, false);

    EXPECT_THROW(writer.writePoll(data, true, 0), std::runtime_error);

    // The error is swallowed for each of the 14 changed rows, and the fifteenth request, at the
    // team fouls, lets it out of writePoll.
    EXPECT_EQ(selections, 14 + 1);
    EXPECT_EQ(port.connectCalls, 0);
    EXPECT_TRUE(port.sent.empty());
    for (const TPlayer& row : data.Player)
        EXPECT_FALSE(row.Changed);
}

// Whatever way lines were lost, the first poll whose lines reach the port again rebuilds the
// whole board; while all is well nothing extra is written.
TEST_F(BoardOutput, RebuildsTheWholeBoardOnceThePortTakesLinesAgainAfterAnyLoss) {
    addTeam("HOM", 14, false);
    addTeam("GST", 14, false);
    // One poll as the controller runs it: a whole board after a loss, else one changed row.
    const auto poll = [this](bool oneRowChanged) {
        // Asked before anything is written, because the answer decides both which rows are marked
        // and whether the foul lines go out.
        const bool whole = writer.portBackAfterLoss();
        for (TPlayer& row : data.Player)
            row.Changed = whole || row.Changed;
        data.Player[3].Changed = data.Player[3].Changed || oneRowChanged;
        port.sent.clear();
        try {
            writer.writePoll(data, whole, 0);
        } catch (const std::runtime_error&) {
            // no port chosen: the poll ends at the team-foul step
        }
        return port.sent.size();
    };
    // Opens the port and writes home row 3, so that the first loss strikes a port in use.
    EXPECT_EQ(poll(true), 1u);

    // strike brings the loss about and clear removes its cause. For the missing choice the device
    // must be lost too, because an open port is used without asking for the selection.
    struct Loss {
        const char* name;
        std::function<void()> strike;
        std::function<void()> clear;
    };
    const Loss losses[] = {
        {"device vanished, found while idle",
         [&] {
             port.loseDevice();
             port.opens = false;
         },
         [&] { port.opens = true; }},
        {"no port chosen",
         [&] {
             port.loseDevice();
             portChosen = false;
         },
         [&] { portChosen = true; }},
        {"lines given up", [&] { port.takesLines = false; }, [&] { port.takesLines = true; }},
    };
    for (const Loss& loss : losses) {
        SCOPED_TRACE(loss.name);
        EXPECT_EQ(poll(false), 0u) << "all well: nothing extra";
        loss.strike();
        // An idle poll, one with a changed row and another idle one: nothing may be delivered,
        // whether or not a line was tried.
        for (const bool changes : {false, true, false})
            EXPECT_EQ(poll(changes), 0u);
        loss.clear();
        EXPECT_EQ(poll(false), 2u * 14u + 2u) << "the first poll that reaches the port";
        EXPECT_EQ(poll(false), 0u);
    }
}
