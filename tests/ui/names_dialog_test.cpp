/*
 * Drives the dialog for the spelling of player names through its buttons and watches what reaches
 * the main window: the style number in CFG_Names, the snapshot, the reconnect timer and the
 * requests counted by the in-memory server. Button_Settings of the main window opens the dialog
 * and sets its radio buttons from the style in force; Button1 then applies the choice and polls
 * the server, while Button2 and closing leave the style alone. The fixture builds new windows for
 * each test, and a derived one adds the desktop's area for the tests of where the dialog appears.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include "connector_windows.h"
#include "link/frame_codec.h"
#include "link/server_link.h"
#include "ui/choice_box.h"

namespace {

constexpr int noChoice = -1;

const QString homeTeamReply =
    QStringLiteral("<dsTV><PARTIALS><TEAMNM>Heim</TEAMNM></PARTIALS></dsTV>");

class NamesDialogTest : public ::testing::Test {
protected:
    void connectToServer() {
        fr_main.Edit_Server->setText(QStringLiteral("127.0.0.1"));
        fr_main.Edit_Port->setText(QStringLiteral("1234"));
        fr_main.Button_ConnectClick();
        ASSERT_EQ(fr_main.Button_Connect->text(), QStringLiteral("Trennen"));
    }

    int dataRequests() const { return server.messages().count(ServerMessages::data); }

    // Which choices are checked, as style numbers.
    std::vector<int> checkedStyles() const {
        std::vector<int> checked;
        for (int style = 0; style < Tfr_names::styleCount; ++style) {
            if (fr_names.RadioButton[static_cast<std::size_t>(style)]->isChecked())
                checked.push_back(style);
        }
        return checked;
    }

    void choose(int style) {
        if (style != noChoice)
            fr_names.RadioButton[static_cast<std::size_t>(style)]->setChecked(true);
    }

    // Must stay the first member: the references below are bound to its parts while the fixture is
    // constructed.
    ConnectorWindows windows;
    LoopbackStatsLink& server = *windows.link;
    Tfr_main& fr_main = *windows.fr_main;
    Tfr_names& fr_names = *windows.fr_names;
};

TEST_F(NamesDialogTest, OpeningChecksTheStyleInForceAndDropsAChoiceThatWasNotApplied) {
    struct Case {
        std::int32_t style;
        int shown;
    };
    // Styles 0 to 7 check their own button; 12 and -1 lie outside the range and fall back to
    // button 0.
    const Case cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3},  {4, 4},
                          {5, 5}, {6, 6}, {7, 7}, {12, 0}, {-1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        fr_main.CFG_Names = c.style;
        // Differs from the expected button in each case: with eight styles, shown 6 gives 9 % 8 =
        // 1.
        choose((c.shown + 3) % Tfr_names::styleCount); // an earlier, unapplied choice
        fr_main.Button_Settings->click();
        EXPECT_TRUE(fr_names.isVisible());
        EXPECT_FALSE(fr_names.isModal());
        EXPECT_EQ(checkedStyles(), std::vector<int>{c.shown});
        // Opening only reads the style: 12 is shown as 0 but stays 12 until it is applied.
        EXPECT_EQ(fr_main.CFG_Names, c.style);
    }
}

TEST_F(NamesDialogTest, AbbrechenAndTheCloseBoxHideTheDialogAndChangeNothing) {
    connectToServer();
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"Abbrechen", [this] { fr_names.Button2->click(); }},
        {"close box", [this] { fr_names.close(); }},
    };
    for (const auto& [way, leave] : ways) {
        SCOPED_TRACE(way);
        fr_main.CFG_Names = 2;
        fr_main.Button_Settings->click();
        choose(3);
        leave();
        EXPECT_FALSE(fr_names.isVisible());
        EXPECT_EQ(fr_main.CFG_Names, 2);
        EXPECT_EQ(checkedStyles(), std::vector<int>{3})
            << "the choice stays until the next opening";
        fr_main.Button_Settings->click();
        EXPECT_EQ(checkedStyles(), std::vector<int>{2});
        fr_names.Button2->click();
    }
    // Connecting alone sends no data request either, so the count is 0 for the whole test.
    EXPECT_EQ(dataRequests(), 0);
    EXPECT_FALSE(fr_main.Timer_Connect.enabled());
}

TEST_F(NamesDialogTest, UebernehmenPutsTheChoiceInForceAndResendsTheWholeBoard) {
    connectToServer();
    fr_main.ComboBox_COM->setItemIndex(-1); // the board's port stays shut: no device is touched
    struct Case {
        std::int32_t styleBefore;
        int choice;
        std::int32_t styleAfter;
    };
    // 12 with no choice made ends as 0, because opening checked button 0 and applying stores what
    // is checked; 3 stays 3, yet the poll still runs.
    const Case cases[] = {{0, 5, 5}, {12, noChoice, 0}, {3, noChoice, 3}, {6, 7, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.styleBefore);
        fr_main.CFG_Names = c.styleBefore;
        server.setDocument(homeTeamReply);
        fr_main.Timer_DataTimer(); // a poll fills the snapshot
        ASSERT_EQ(fr_main.snapshot().TeamHomeName, QStringLiteral("Heim"));
        server.setDocument(QString()); // an empty reply ends the next poll before extraction
        const int requestsBefore = dataRequests();

        fr_main.Button_Settings->click();
        choose(c.choice);
        fr_names.Button1->click();

        EXPECT_FALSE(fr_names.isVisible());
        EXPECT_EQ(fr_main.CFG_Names, c.styleAfter);
        // Heim is gone: applying emptied the snapshot, and the empty reply kept the poll from
        // filling it again.
        EXPECT_EQ(fr_main.snapshot(), TXMLData{});
        EXPECT_EQ(dataRequests(), requestsBefore + 1);
    }
    EXPECT_TRUE(windows.errors.isEmpty());
}

TEST_F(NamesDialogTest, UebernehmenWithTheLinkDownSetsTheStyleAndLetsThePollArmTheReconnect) {
    fr_main.CheckBox_AutoConnect->setChecked(true);
    // Were the timer already running, finding it enabled at the end would prove nothing.
    ASSERT_FALSE(fr_main.Timer_Connect.enabled());
    fr_main.Button_Settings->click();
    choose(6);
    fr_names.Button1->click();
    EXPECT_FALSE(fr_names.isVisible());
    EXPECT_EQ(fr_main.CFG_Names, 6);
    EXPECT_EQ(fr_main.Button_Connect->text(), QStringLiteral("Verbinden"));
    EXPECT_TRUE(fr_main.Timer_Connect.enabled());
    EXPECT_TRUE(windows.errors.isEmpty());
}

TEST_F(NamesDialogTest, AFailingPollAfterUebernehmenReachesTheErrorBoxWithTheStyleAlreadyInForce) {
    // Spoils the data reply alone; other messages get a valid answer, so connecting still works.
    server.setScript([](const QString& message, int) {
        if (message == ServerMessages::data)
            return LoopbackAnswer{encodeFrame("\xff\xfe\xfd")}; // not UTF-8
        return LoopbackAnswer{encodeFrame("<ok/>")};
    });
    connectToServer();
    fr_main.Button_Settings->click();
    choose(4);
    fr_names.Button1->click();
    // The failure is reported once and undoes neither the new style nor the closing of the dialog.
    EXPECT_EQ(windows.errors.size(), 1);
    EXPECT_EQ(fr_main.CFG_Names, 4);
    EXPECT_FALSE(fr_names.isVisible());
    EXPECT_EQ(dataRequests(), 1);
}

class DialogPlacementTest : public NamesDialogTest {
protected:
    QRect desktop() const { return fr_main.screen()->availableGeometry(); }
};

TEST_F(DialogPlacementTest, FirstShowingCentresTheDialogOverTheMainWindowWithinTheDesktop) {
    fr_main.move(150, 120);
    fr_main.show();
    fr_main.Button_Settings->click();
    const QPoint offset = fr_names.frameGeometry().center() - fr_main.frameGeometry().center();
    // Centres are whole pixels, so an even size rounds by half a pixel; one pixel in total is
    // allowed for that.
    EXPECT_LE(offset.manhattanLength(), 1);
    EXPECT_TRUE(desktop().contains(fr_names.frameGeometry()));
}

TEST_F(DialogPlacementTest, ADialogThatWouldLeaveTheDesktopIsPushedBackOntoIt) {
    const QRect area = desktop();
    // With client areas of 576x109 and 320x177, and leaving frames aside, the main window's centre
    // lies about 12 pixels left of the right edge, so a centred dialog would stick out there by
    // about 148.
    fr_main.move(area.right() - 300, area.bottom() - 60); // the main window runs off the edge
    fr_main.show();
    fr_main.Button_Settings->click();
    EXPECT_TRUE(area.contains(fr_names.frameGeometry()));
    EXPECT_EQ(fr_names.frameGeometry().right(), area.right());
    EXPECT_EQ(fr_names.frameGeometry().bottom(), area.bottom());
}

TEST_F(DialogPlacementTest, LaterShowingsKeepThePlaceTheOperatorLeftItAt) {
    fr_main.show();
    fr_main.Button_Settings->click();
    fr_names.move(40, 30);
    fr_names.Button2->click();
    // Moving the main window makes a second centring show up as a changed position.
    fr_main.move(300, 250);
    fr_main.Button_Settings->click();
    EXPECT_EQ(fr_names.pos(), QPoint(40, 30));
}

} // namespace
