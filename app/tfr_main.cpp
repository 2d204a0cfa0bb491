#include "app/tfr_main.h"

#include <exception>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QCheckBox>

#include "app/version.h"
#include "feed/game_feed.h"
#include "common/int_conversion.h"
#include "common/text_trim.h"
#include "game/saved_reply.h"
#include "link/link_error.h"
#include "link/server_link.h"
#include "link/tcp_stats_link.h"
#include "settings/connector_settings.h"
#include "settings/ini_file.h"
#include "settings/settings_location.h"
#include "ui/choice_box.h"

namespace {

const QString textConnect = QStringLiteral("Verbinden");
const QString textDisconnect = QStringLiteral("Trennen");
constexpr qint64 pollReplyLimit = 99999999;

} // namespace

Tfr_main::Tfr_main(ConnectorEnvironment environment, QWidget* parent)
    : QWidget(parent), MainFormControls(buildMainForm(this)),
      TCP(environment.statsLink ? std::move(environment.statsLink)
                                : std::make_unique<TcpStatsLink>()),
      environment_(std::move(environment)), monitor_(environment_.clock) {
    if (!environment_.showError)
        environment_.showError = [this](const QString& message) { showErrorBox(this, message); };

    TCP->OnConnected = [this] { TCPConnected(); };
    TCP->OnDisconnected = [this] { TCPDisconnected(); };
    Timer_Data.onTimer = [this] { Timer_DataTimer(); };
    Timer_Connect.onTimer = [this] { Timer_ConnectTimer(); };

    connect(Button_Connect, &QPushButton::clicked, this, [this] { Button_ConnectClick(); });
    connect(Button_Refresh, &QPushButton::clicked, this,
            [this] { runShowingErrors([this] { Button_RefreshClick(); }); });
    connect(Button_Settings, &QPushButton::clicked, this, [this] { Button_SettingsClick(); });

    startWatch();
    FormCreate();
}

Tfr_main::~Tfr_main() {
    ComPort1.setWatcher({}); // the monitor goes before the ports
    networkPort.setWatcher({});
}

QString Tfr_main::settingsPath() const {
    if (!environment_.settingsPath.isEmpty())
        return environment_.settingsPath;
    return defaultSettingsPath();
}

QString Tfr_main::GetAppVersion() const {
    const QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty())
        return {};
    return version + QStringLiteral(".0." MONDREL_BUILD_NUMBER_TEXT);
}

void Tfr_main::FormCreate() {
    const IniFile settings(settingsPath()); // read once for the port list and the values
    fillComPortList(settings);
    const QString version = GetAppVersion();
    if (!version.isEmpty())
        setWindowTitle(windowTitle() + QStringLiteral(" - V") + version);
    readSettings(settings);
    reportStart(settings);
    startFeed(settings);
    if (CheckBox_AutoConnect->isChecked())
        Button_ConnectClick();
}

void Tfr_main::ClearData() {
    clearSnapshot(XML);
    teamFoulsUnsent_ = true;
    monitor_.snapshotCleared();
}

void Tfr_main::runShowingErrors(const std::function<void()>& work) {
    runReportingErrors(
        [this](const QString& message) {
            monitor_.errorShown(errorBoxText(message));
            environment_.showError(message);
        },
        work);
}

void Tfr_main::Button_ConnectClick() {
    Timer_Connect.setEnabled(false);
    if (Button_Connect->text() == textConnect)
        connectBranch();
    else
        disconnectBranch();
    publishFeed();
}

void Tfr_main::connectBranch() {
    try {
        ClearData();
        const LinkAddress address{
            .host = Edit_Server->text(),
            .port = static_cast<std::uint16_t>(strToInt(Edit_Port->text()) & 0xFFFF),
            .connectTimeoutMs = 250,
            .readTimeoutMs = 1000,
        };
        TCP->Connect(address);
        if (TCP->Connected()) {
            monitor_.connected(serverText());
            Button_Connect->setText(textDisconnect);
            Timer_Data.setEnabled(true);
            return;
        }
        monitor_.connectFailed(serverText(), QStringLiteral("vom Server gleich wieder getrennt"));
    } catch (const std::exception& error) {
        // A failed attempt is silent for the operator; only the retry below follows it.
        monitor_.connectFailed(serverText(), QString::fromUtf8(error.what()));
    }
    if (CheckBox_AutoConnect->isChecked())
        Timer_Connect.setEnabled(true);
}

void Tfr_main::disconnectBranch() {
    Timer_Data.setEnabled(false);
    QString goodbyeFailure;
    try {
        TCP->CloseLink();
    } catch (const std::exception& error) {
        // The goodbye is best effort; the operator's disconnect stands, so the link is
        // closed all the same: left open, it would refuse every later connect attempt.
        TCP->dropLink();
        goodbyeFailure = QString::fromUtf8(error.what());
    }
    monitor_.operatorDisconnected(goodbyeFailure);
    Button_Connect->setText(textConnect);
}

void Tfr_main::TCPConnected() {
    try {
        TCP->ExchangeMessage(ServerMessages::connect);
    } catch (const std::exception&) {
        // Whether the attempt counts is decided by the connection test that follows.
    }
}

void Tfr_main::TCPDisconnected() {
    Button_Connect->setText(textConnect);
    Timer_Connect.setEnabled(true);
}

void Tfr_main::Timer_ConnectTimer() {
    Timer_Connect.setEnabled(false);
    Button_ConnectClick();
}

void Tfr_main::Timer_DataTimer() {
    Timer_Data.setEnabled(false);
    Timer_Data.setInterval(pollIntervalMs(ComboBox_Interval->itemIndex()));
    try {
        GetData();
    } catch (const std::exception&) {
        // A failed poll is dropped; the next tick polls again.
    }
    publishFeed();
    Timer_Data.setEnabled(true);
}

void Tfr_main::Button_RefreshClick() {
    monitor_.boardRewritten(QStringLiteral("Aktualisieren"));
    ClearData();
    try {
        GetData();
    } catch (...) {
        publishFeed(); // the link's state is news for the feed, whatever the poll did
        throw;
    }
    publishFeed();
}

void Tfr_main::showDisconnected() {
    monitor_.linkFoundDown();
    Button_Connect->setText(textConnect);
    if (CheckBox_AutoConnect->isChecked())
        Timer_Connect.setEnabled(true);
}

// Every way out of a poll is told to the monitor; an error on its way to the caller, too.
void Tfr_main::GetData() try {
    if (!TCP->Connected()) {
        showDisconnected();
        return;
    }
    const QString reply = exchangeData();
    if (trimControls(QStringView(reply)).isEmpty()) {
        monitor_.replyEmpty();
        return;
    }
    // The board missed lines (its device was gone, the port busy, a line given up): once the
    // port takes lines again, rebuild the board whole, as a refresh does.
    if (boardWriter_.portBackAfterLoss()) {
        monitor_.boardRewritten(QStringLiteral("Zeilen verloren, Anschluss wieder bereit"));
        ClearData();
    }
    keepReply(reply);
    const ReplyOutcome outcome = ApplyReply(XML, reply);
    if (!outcome.proceed) {
        monitor_.replyRejected(outcome.problem, reply);
        return;
    }
    monitor_.replyUsable();
    writeBoard(outcome);
} catch (const std::exception& error) {
    monitor_.pollFailed(QString::fromUtf8(error.what()));
    throw;
}

// "Mondrel.xml" in the working folder, for other programs to read. A copy that cannot be
// written is reported; it never stops the board.
void Tfr_main::keepReply(const QString& reply) {
    if (!CheckBox_XML->isChecked()) {
        monitor_.replyCopyOff();
        return;
    }
    try {
        monitor_.replyCopyWritten(saveReply(reply,
                                            QDir::current().filePath(QStringLiteral("Mondrel.xml")),
                                            environment_.fileReplace));
    } catch (const std::exception& error) {
        monitor_.replyCopyFailed(QString::fromUtf8(error.what()));
    }
}

QString Tfr_main::exchangeData() {
    TCP->setMaxLineLength(pollReplyLimit);
    try {
        return TCP->ExchangeMessage(ServerMessages::data);
    } catch (const LineLengthError&) {
        // The surplus stays buffered and would fail every later poll on this connection:
        // close it, so that the next tick finds the link down and a new connection starts.
        TCP->dropLink();
        throw;
    }
}

void Tfr_main::FormClose() {
    monitor_.closing();
    if (TCP->Connected()) {
        try {
            TCP->CloseLink();
            monitor_.goodbyeAtClose({});
        } catch (const std::exception& error) {
            // The goodbye is best effort; the settings are written all the same.
            monitor_.goodbyeAtClose(QString::fromUtf8(error.what()));
        }
    }
    writeSettings();
}

void Tfr_main::closeEvent(QCloseEvent* event) {
    // A failed write of the settings reaches the operator; the window closes all the same,
    // so nobody is trapped in a program that cannot save. While the session ends, nobody is
    // there to read a box, and it would hold the shutdown up: the log keeps the failure.
    if (sessionEnding_)
        runReportingErrors(
            [this](const QString& message) { monitor_.errorNotShown(errorBoxText(message)); },
            [this] { FormClose(); });
    else
        runShowingErrors([this] { FormClose(); });
    event->accept();
}
