#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "app/tfr_main.h"
#include "ui/choice_box.h"
#include "scripted_replies.h"
#include "support/fake_stats_server.h"
#include "support/pty.h"
#include "visible_bytes.h"

namespace {

struct Player {
    const char* code;
    const char* name;
    const char* team;
    const char* nr;
    int points;
    int fouls;
};

QString Element(const char* name, const char* value) {
    return QStringLiteral("<%1>%2</%1>").arg(QString::fromUtf8(name), QString::fromUtf8(value));
}

QString Document(const char* homePlaying, const char* guestPlaying,
                 std::initializer_list<Player> players, int homeFouls, int guestFouls) {
    QString document = QStringLiteral("<dsTV><PARTIALS>") + Element("TEAMCD", "ALB") +
                       Element("PLAYING", homePlaying) + QStringLiteral("</PARTIALS><PARTIALS>") +
                       Element("TEAMCD", "BAE") + Element("PLAYING", guestPlaying) +
                       QStringLiteral("</PARTIALS>");
    for (const Player& p : players)
        document +=
            QStringLiteral("<STATS>") + Element("PLYRCD", p.code) + Element("PLYRNM", p.name) +
            Element("PLYEQP", p.team) + Element("PLYDRSL", p.nr) +
            Element("PNTS", QByteArray::number(p.points).constData()) +
            Element("CM", QByteArray::number(p.fouls).constData()) + QStringLiteral("</STATS>");
    return document + QStringLiteral("<FOULS>") +
           Element("TEAMAPERIOD", QByteArray::number(homeFouls).constData()) +
           Element("TEAMBPERIOD", QByteArray::number(guestFouls).constData()) +
           QStringLiteral("</FOULS></dsTV>");
}

// Board rows that no player fills, as the board receives them.
std::string BlankRows(const char* command, int from, int to) {
    std::string lines;
    for (int row = from; row <= to; ++row)
        lines += std::string("<ESC>") + command + "  0 00" + (row < 10 ? " " : "") +
                 std::to_string(row) + std::string(13, ' ') + "<CR>\n";
    return lines;
}

int LineCount(const QByteArray& bytes) {
    return static_cast<int>(bytes.count('\r'));
}

// The connector as the operator runs it, with a pseudo-terminal behind COM1's stable path.
class ConnectorBoard : public ::testing::Test {
protected:
    void TearDown() override {
        if (window)
            window->close();
    }

    void Start(const QString& portsSection) {
        QFile settings(folder.filePath(QStringLiteral("Lisquor.ini")));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(portsSection.toUtf8());
        settings.close();
        window = std::make_unique<Tfr_main>(ConnectorEnvironment{settings.fileName(), {}});
        window->Edit_Server->setText(QStringLiteral("127.0.0.1"));
        window->Edit_Port->setText(QString::number(server.port()));
        window->Button_ConnectClick();
        ASSERT_EQ(window->Button_Connect->text(), QStringLiteral("Trennen"));
    }

    void StartWithBoardAsCom1() {
        PointLinkAt(board->DevicePath());
        Start(QStringLiteral("[ports]\nCOM1=%1\n").arg(link));
    }

    void PointLinkAt(const QString& device) {
        QFile::remove(link);
        ASSERT_TRUE(QFile::link(device, link));
    }

    QByteArray Poll(const QString& document) {
        server.setDocument(document);
        window->GetData();
        return board->TakeAll();
    }

    QTemporaryDir folder;
    QString link = folder.filePath(QStringLiteral("scoreboard"));
    std::unique_ptr<PseudoTerminal> board = std::make_unique<PseudoTerminal>();
    FakeStatsServer server;
    std::unique_ptr<Tfr_main> window;
};

QString FullRoster(int tick) {
    return GameReply(QStringLiteral("HOM"), 14, QStringLiteral("GST"), 14, tick);
}

} // namespace

TEST_F(ConnectorBoard, WritesEachPollsChangesToTheBoardByteForByte) {
    StartWithBoardAsCom1();
    const Player max{"A1", "Mustermann, Max", "ALB", "4", 12, 2};
    const Player oemer{"A2", "Özil, Ömer", "ALB", "7", 9, 1};
    const Player joerg{"B1", "Weiß, Jörg", "BAE", "10", 0, 0};
    const Player tom{"B2", "Schulz, Tom", "BAE", "15", 20, 3};

    EXPECT_EQ(VisibleBytes(Poll(Document("A1,A2", "B2", {max, oemer, joerg, tom}, 3, 1))),
              "<ESC>` 0 42121 0Max Musterman<CR>\n"
              "<ESC>` 0 71 91 1<D6>mer <D6>zil    <CR>\n"
              "<ESC>a 0100 00 0J<F6>rg Wei<DF>    <CR>\n"
              "<ESC>a 0153201 1Tom Schulz   <CR>\n" +
                  BlankRows("` 0", 2, 13) + BlankRows("a 0", 2, 13) +
                  "<ESC>b 3<CR>\n"
                  "<ESC>c 1<CR>\n");

    Player maxScored = max;
    maxScored.points = 14;
    EXPECT_EQ(VisibleBytes(Poll(Document("A1,A2", "B1,B2", {maxScored, oemer, joerg, tom}, 4, 1))),
              "<ESC>` 0 42141 0Max Musterman<CR>\n"
              "<ESC>a 0100 01 0J<F6>rg Wei<DF>    <CR>\n" +
                  BlankRows("` 0", 2, 13) + BlankRows("a 0", 2, 13) +
                  "<ESC>b 4<CR>\n"
                  "<ESC>c 1<CR>\n");

    // Rows that no player fills are written again at every poll; nothing else changed.
    EXPECT_EQ(VisibleBytes(Poll(Document("A1,A2", "B1,B2", {maxScored, oemer, joerg, tom}, 4, 1))),
              BlankRows("` 0", 2, 13) + BlankRows("a 0", 2, 13));
}

TEST_F(ConnectorBoard, OffersTheOnlyPortAsComOneWithItsPathAndSpellsNamesInTheChosenStyle) {
    StartWithBoardAsCom1();
    ASSERT_EQ(window->ComboBox_COM->count(), 1);
    EXPECT_EQ(window->ComboBox_COM->itemText(0), QStringLiteral("COM1"));
    EXPECT_EQ(window->ComboBox_COM->itemData(0, Qt::ToolTipRole).toString(), link);
    EXPECT_EQ(window->ComboBox_COM->ItemIndex(), 0);

    window->CFG_Names = 1;
    const QByteArray lines =
        Poll(Document("A1", "", {{"A1", "Mustermann, Max", "ALB", "4", 12, 2}}, 0, 0));
    EXPECT_EQ(VisibleBytes(lines.left(lines.indexOf('\r') + 1)),
              "<ESC>` 0 42121 0M. Mustermann<CR>\n");
}

TEST_F(ConnectorBoard, WritesNothingWhenNothingChangedAndTheWholeBoardOnRefresh) {
    StartWithBoardAsCom1();
    const QByteArray wholeBoard = Poll(FullRoster(7));
    ASSERT_EQ(LineCount(wholeBoard), 14 + 14 + 2);

    EXPECT_EQ(VisibleBytes(Poll(FullRoster(7))), "");

    window->Button_RefreshClick();
    EXPECT_EQ(VisibleBytes(board->TakeAll()), VisibleBytes(wholeBoard));
}

TEST_F(ConnectorBoard, WritesTheTeamFoulCountersAfterAResetEvenWhenTheyAreZero) {
    StartWithBoardAsCom1();
    ASSERT_TRUE(
        VisibleBytes(Poll(Document("A1", "", {}, 3, 1))).ends_with("<ESC>b 3<CR>\n<ESC>c 1<CR>\n"));
    // A new quarter: both counts went back to 0 while the board still shows 3 and 1.
    server.setDocument(Document("A1", "", {}, 0, 0));
    window->Button_RefreshClick();
    EXPECT_TRUE(VisibleBytes(board->TakeAll()).ends_with("<ESC>b 0<CR>\n<ESC>c 0<CR>\n"));
    EXPECT_EQ(VisibleBytes(Poll(Document("A1", "", {}, 0, 0))).find("<ESC>b"), std::string::npos)
        << "without a reset an unchanged count is not written again";
}

TEST_F(ConnectorBoard, MakesTheBoardWholeAgainWithTheFirstPollAfterItsDeviceCameBack) {
    StartWithBoardAsCom1();
    ASSERT_EQ(LineCount(Poll(FullRoster(7))), 30);

    QFile::remove(link); // a freed pty number may go to a test running alongside
    board->Close();
    QFile::remove(link); // gone with the device, as a by-id link is
    server.setDocument(FullRoster(8));
    window->GetData();

    board = std::make_unique<PseudoTerminal>();
    PointLinkAt(board->DevicePath());
    const QByteArray afterReturn = Poll(FullRoster(9));
    EXPECT_EQ(LineCount(afterReturn), 30);
    EXPECT_EQ(VisibleBytes(Poll(FullRoster(9))), "") << "whole once, then only what changes";
    window->Button_RefreshClick();
    EXPECT_EQ(VisibleBytes(afterReturn), VisibleBytes(board->TakeAll()));
}

TEST_F(ConnectorBoard, EndsThePollWithAnErrorAtTheTeamFoulsWhenNoPortIsSelected) {
    const struct {
        const char* what;
        QString portsSection;
    } cases[] = {
        {"no serial port present", QStringLiteral("[ports]\nCOM1=/nonexistent/ttyUSB0\n")},
        {"two ports, none chosen",
         QStringLiteral("[ports]\nCOM1=%1\nCOM2=/dev/null\n").arg(board->DevicePath())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Start(c.portsSection);
        server.setDocument(FullRoster(7));
        EXPECT_THROW(window->GetData(), std::runtime_error);
        EXPECT_EQ(VisibleBytes(board->TakeAll()), "");
        window->close();
        window.reset();
    }
}
