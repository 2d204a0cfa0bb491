#include "app/tfr_main.h"

#include <exception>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QCheckBox>

#include "app/version.h"
#include "common/int_conversion.h"
#include "common/text_trim.h"
#include "game/saved_reply.h"
#include "link/link_error.h"
#include "link/server_link.h"
#include "link/tcp_stats_link.h"
#include "ui/choice_box.h"

namespace {

const QString textConnect = QStringLiteral("Verbinden");
const QString textDisconnect = QStringLiteral("Trennen");
constexpr qint64 pollReplyLimit = 99999999;

// "Mondrel.xml" in the working folder; a failure to write it ends the poll without a word.
bool saveReplyQuietly(const QString& reply) {
    try {
        return SaveReply(reply, QDir::current().filePath(QStringLiteral("Mondrel.xml")));
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

Tfr_main::Tfr_main(ConnectorEnvironment environment, QWidget* parent)
    : QWidget(parent), MainFormControls(BuildMainForm(this)),
      TCP(environment.statsLink ? std::move(environment.statsLink)
                                : std::make_unique<TcpStatsLink>()),
      environment_(std::move(environment)) {
    if (!environment_.showError)
        environment_.showError = [this](const QString& message) { ShowErrorBox(this, message); };

    TCP->OnConnected = [this] { TCPConnected(); };
    TCP->OnDisconnected = [this] { TCPDisconnected(); };
    Timer_Data.OnTimer = [this] { Timer_DataTimer(); };
    Timer_Connect.OnTimer = [this] { Timer_ConnectTimer(); };

    connect(Button_Connect, &QPushButton::clicked, this, [this] { Button_ConnectClick(); });
    connect(Button_Refresh, &QPushButton::clicked, this,
            [this] { RunUnguarded([this] { Button_RefreshClick(); }); });
    connect(Button_Settings, &QPushButton::clicked, this, [this] { Button_SettingsClick(); });

    FormCreate();
}

Tfr_main::~Tfr_main() = default;

QString Tfr_main::SettingsPath() const {
    if (!environment_.settingsPath.isEmpty())
        return environment_.settingsPath;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Lisquor.ini"));
}

QString Tfr_main::GetAppVersion() const {
    const QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty())
        return {};
    return version + QStringLiteral(".0." MONDREL_BUILD_NUMBER_TEXT);
}

void Tfr_main::FormCreate() {
    FillComPortList();
    const QString version = GetAppVersion();
    if (!version.isEmpty())
        setWindowTitle(windowTitle() + QStringLiteral(" - V") + version);
    ReadSettings();
    if (CheckBox_AutoConnect->isChecked())
        Button_ConnectClick();
}

void Tfr_main::ClearData() {
    ClearSnapshot(XML);
    teamFoulsUnsent_ = true;
}

void Tfr_main::RunUnguarded(const std::function<void()>& work) {
    RunReportingErrors(environment_.showError, work);
}

void Tfr_main::Button_ConnectClick() {
    Timer_Connect.SetEnabled(false);
    if (Button_Connect->text() == textConnect)
        ConnectBranch();
    else
        DisconnectBranch();
}

void Tfr_main::ConnectBranch() {
    try {
        ClearData();
        const LinkAddress address{
            .host = Edit_Server->text(),
            .port = static_cast<std::uint16_t>(StrToInt(Edit_Port->text()) & 0xFFFF),
            .connectTimeoutMs = 250,
            .readTimeoutMs = 1000,
        };
        TCP->Connect(address);
        if (TCP->Connected()) {
            Button_Connect->setText(textDisconnect);
            Timer_Data.SetEnabled(true);
            return;
        }
    } catch (const std::exception&) {
        // A failed attempt is silent; only the retry below follows it.
    }
    if (CheckBox_AutoConnect->isChecked())
        Timer_Connect.SetEnabled(true);
}

void Tfr_main::DisconnectBranch() {
    Timer_Data.SetEnabled(false);
    try {
        TCP->CloseLink();
    } catch (const std::exception&) {
        // The goodbye is best effort; the operator's disconnect stands, so the link is
        // closed all the same: left open, it would refuse every later connect attempt.
        TCP->dropLink();
    }
    Button_Connect->setText(textConnect);
}

void Tfr_main::TCPConnected() {
    try {
        TCP->ExchangeMessage(ServerMessages::Connect);
    } catch (const std::exception&) {
        // Whether the attempt counts is decided by the connection test that follows.
    }
}

void Tfr_main::TCPDisconnected() {
    Button_Connect->setText(textConnect);
    Timer_Connect.SetEnabled(true);
}

void Tfr_main::Timer_ConnectTimer() {
    Timer_Connect.SetEnabled(false);
    Button_ConnectClick();
}

void Tfr_main::Timer_DataTimer() {
    Timer_Data.SetEnabled(false);
    int interval = 1000;
    if (ComboBox_Interval->ItemIndex() == 1)
        interval = 2000;
    else if (ComboBox_Interval->ItemIndex() == 2)
        interval = 5000;
    Timer_Data.SetInterval(interval);
    try {
        GetData();
    } catch (const std::exception&) {
        // A failed poll is dropped; the next tick polls again.
    }
    Timer_Data.SetEnabled(true);
}

void Tfr_main::Button_RefreshClick() {
    ClearData();
    GetData();
}

void Tfr_main::ShowDisconnected() {
    Button_Connect->setText(textConnect);
    if (CheckBox_AutoConnect->isChecked())
        Timer_Connect.SetEnabled(true);
}

void Tfr_main::GetData() {
    if (!TCP->Connected()) {
        ShowDisconnected();
        return;
    }
    const QString reply = exchangeData();
    if (TrimControls(QStringView(reply)).isEmpty())
        return;
    // The board missed lines while its port was gone: rebuild it whole, as a refresh does.
    if (ComPort1.TakeReopenedAfterLoss())
        ClearData();
    if (CheckBox_XML->isChecked() && !saveReplyQuietly(reply))
        return;
    const ReplyOutcome outcome = ApplyReply(XML, reply);
    if (!outcome.proceed)
        return;
    WriteBoard(outcome);
}

QString Tfr_main::exchangeData() {
    TCP->setMaxLineLength(pollReplyLimit);
    try {
        return TCP->ExchangeMessage(ServerMessages::Data);
    } catch (const LineLengthError&) {
        // The surplus stays buffered and would fail every later poll on this connection:
        // close it, so that the next tick finds the link down and a new connection starts.
        TCP->dropLink();
        throw;
    }
}

void Tfr_main::FormClose() {
    if (TCP->Connected()) {
        try {
            TCP->CloseLink();
        } catch (const std::exception&) {
            // The goodbye is best effort; the settings are written all the same.
        }
    }
    WriteSettings();
}

void Tfr_main::closeEvent(QCloseEvent* event) {
    // A failed write of the settings reaches the operator; the window closes all the same,
    // so nobody is trapped in a program that cannot save.
    RunUnguarded([this] { FormClose(); });
    event->accept();
}
