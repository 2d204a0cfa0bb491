#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QDateTime>
#include <QString>
#include <QWidget>

#include "app/connector_monitor.h"
#include "app/form_timer.h"
#include "board/board_output.h"
#include "board/chosen_port.h"
#include "board/com_port.h"
#include "board/network_port.h"
#include "board/port_list.h"
#include "game/reply_extraction.h"
#include "game/snapshot.h"
#include "link/stats_link.h"
#include "settings/feed_settings.h"
#include "ui/error_box.h"
#include "ui/main_form.h"
#include "ui/name_style_host.h"

class FeedServer;
class IniFile;
class Tfr_names;

/// What the main window takes from outside, so that tests can hand in their own.
struct ConnectorEnvironment {
    /// Full path of "Lisquor.ini"; empty means the default place (DefaultSettingsPath).
    QString settingsPath;
    /// How an error that leaves an unguarded handler reaches the operator; empty means the
    /// modal error box.
    ErrorPresenter showError;
    /// The link to the statistics server; empty means the TCP client.
    std::unique_ptr<StatsLink> statsLink = {};
    /// What the health texts, the event log and the board capture take as now; empty means
    /// UTC now.
    std::function<QDateTime()> clock = {};
    /// The ports present; empty means the system's (listPresentPorts).
    PortLister listPorts = {};
    /// The feed for the stream from the command line; none means "[feed]" of the settings.
    std::optional<FeedSettings> feed = {};
};

/// The main window and the hub of the program: owns the link, the port, the timers and the
/// snapshot, and decides when to connect, poll, refresh and say goodbye.
class Tfr_main : public QWidget, public MainFormControls, public NameStyleHost {
    Q_OBJECT
public:
    explicit Tfr_main(ConnectorEnvironment environment = {}, QWidget* parent = nullptr);
    ~Tfr_main() override;

    ComPort ComPort1;
    /// The board behind a serial device server, for a "tcp://" entry of the port list.
    NetworkPort networkPort;
    std::unique_ptr<StatsLink> TCP;
    FormTimer Timer_Data{1000};
    FormTimer Timer_Connect{2500};
    std::int32_t CFG_Names = 0;

    /// Empties the snapshot; every row is rebuilt and re-sent by the next poll.
    void ClearData() override;
    /// One poll: connection test, exchange, extraction, output.
    void GetData() override;

    void FormCreate();
    void FormClose();
    void Button_ConnectClick();
    void Button_RefreshClick();
    void TCPConnected();
    void TCPDisconnected();
    void Timer_ConnectTimer();
    void Timer_DataTimer();
    void Button_SettingsClick();

    /// The name-style dialog, created after this window's create handler has run.
    void attachNamesDialog(Tfr_names* dialog) { fr_names_ = dialog; }

    /// Runs work that has no guard of its own, showing its failure in the error box.
    void runShowingErrors(const std::function<void()>& work) override;

    /// The name-style dialog's side of `CFG_Names`.
    void setNameStyle(std::int32_t style) override;
    QWidget* hostWindow() override { return this; }

    const TXMLData& snapshot() const { return XML; }
    /// The feed for the stream; none while it is off or could not start.
    const FeedServer* feed() const { return feed_.get(); }
    QString settingsPath() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QString GetAppVersion() const;
    void connectBranch();
    void disconnectBranch();
    void showDisconnected();
    QString exchangeData();

    // Settings file (tfr_main_settings.cpp).
    void readSettings(const IniFile& file);
    void writeSettings();

    // Serial port and scoreboard lines (tfr_main_output.cpp).
    void fillComPortList(const IniFile& settings);
    void SelectComPort();
    void writeBoard(const ReplyOutcome& outcome);

    // The feed for the stream (tfr_main_feed.cpp): it reads the snapshot after a poll and
    // never enters the poll.
    void startFeed(const IniFile& settings);
    void publishFeed();

    // Health, event log and board capture (tfr_main_health.cpp).
    void startWatch();
    void reportStart(const IniFile& settings);
    void showHealth();
    QString serverText() const;
    QString portListText() const;

    ConnectorEnvironment environment_;
    ConnectorMonitor monitor_;
    HealthColour shownColour_ = HealthColour::Grey;
    bool iconShown_ = false;
    Tfr_names* fr_names_ = nullptr;
    TXMLData XML;
    // The output stage writes to whichever port the chosen entry names.
    ChosenPort boardPort_{ComPort1, networkPort};
    BoardWriter boardWriter_{boardPort_, [this] { SelectComPort(); }};
    // After a reset the board's team-foul counters are unknown: a count of 0 would not show
    // as a change, so the next complete poll writes both counters whatever they are.
    bool teamFoulsUnsent_ = true;
    std::unique_ptr<FeedServer> feed_;
    // The game as the last usable poll left it: the snapshot is emptied at each connect and
    // refresh, the feed keeps showing the last figures.
    TXMLData feedGame_;
    std::optional<QDateTime> feedPollTime_;
    long long feedUsableSeen_ = 0;
};
