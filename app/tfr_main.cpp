#include "app/tfr_main.h"

#include <exception>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QCheckBox>

#include "common/int_conversion.h"
#include "common/text_trim.h"
#include "link/server_link.h"
#include "settings/ini_file.h"
#include "settings/settings_location.h"
#include "ui/choice_box.h"

namespace {

const QString textConnect = QStringLiteral("Verbinden");
const QString textDisconnect = QStringLiteral("Trennen");
constexpr qint64 pollReplyLimit = 99999999;

} // namespace

Tfr_main::Tfr_main(ConnectorEnvironment environment, QWidget* parent)
    : QWidget(parent), MainFormControls(BuildMainForm(this)), environment_(std::move(environment)),
      monitor_(environment_.clock) {
    if (!environment_.showError)
        environment_.showError = [this](const QString& message) { ShowErrorBox(this, message); };

    TCP.OnConnected = [this] { TCPConnected(); };
    TCP.OnDisconnected = [this] { TCPDisconnected(); };
    Timer_Data.OnTimer = [this] { Timer_DataTimer(); };
    Timer_Connect.OnTimer = [this] { Timer_ConnectTimer(); };

    connect(Button_Connect, &QPushButton::clicked, this, [this] { Button_ConnectClick(); });
    connect(Button_Refresh, &QPushButton::clicked, this,
            [this] { RunUnguarded([this] { Button_RefreshClick(); }); });
    connect(Button_Settings, &QPushButton::clicked, this, [this] { Button_SettingsClick(); });

    StartWatch();
    FormCreate();
}

Tfr_main::~Tfr_main() {
    ComPort1.SetWatcher({}); // the monitor goes before the port
}

QString Tfr_main::SettingsPath() const {
    if (!environment_.settingsPath.isEmpty())
        return environment_.settingsPath;
    return DefaultSettingsPath();
}

QString Tfr_main::GetAppVersion() const {
    const QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty())
        return {};
    return version + QStringLiteral(".0.") + QStringLiteral("34");
}

void Tfr_main::FormCreate() {
    const IniFile settings(SettingsPath()); // read once for the port list and the values
    FillComPortList(settings);
    const QString version = GetAppVersion();
    if (!version.isEmpty())
        setWindowTitle(windowTitle() + QStringLiteral(" - V") + version);
    ReadSettings(settings);
    ReportStart();
    if (CheckBox_AutoConnect->isChecked())
        Button_ConnectClick();
}

void Tfr_main::ClearData() {
    ClearSnapshot(XML);
    teamFoulsUnsent_ = true;
    monitor_.SnapshotCleared();
}

void Tfr_main::RunUnguarded(const std::function<void()>& work) {
    RunReportingErrors(
        [this](const QString& message) {
            monitor_.ErrorShown(ErrorBoxText(message));
            environment_.showError(message);
        },
        work);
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
        TCP.Host = Edit_Server->text();
        TCP.Port = static_cast<std::uint16_t>(StrToInt(Edit_Port->text()) & 0xFFFF);
        TCP.ConnectTimeout = 250;
        TCP.ReadTimeout = 1000;
        TCP.Connect();
        if (TCP.Connected()) {
            monitor_.Connected(ServerText());
            Button_Connect->setText(textDisconnect);
            Timer_Data.SetEnabled(true);
            return;
        }
        monitor_.ConnectFailed(ServerText(), QStringLiteral("vom Server gleich wieder getrennt"));
    } catch (const std::exception& error) {
        // A failed attempt is silent for the operator; only the retry below follows it.
        monitor_.ConnectFailed(ServerText(), QString::fromUtf8(error.what()));
    }
    if (CheckBox_AutoConnect->isChecked())
        Timer_Connect.SetEnabled(true);
}

void Tfr_main::DisconnectBranch() {
    Timer_Data.SetEnabled(false);
    QString goodbyeFailure;
    try {
        CloseLink(TCP);
    } catch (const std::exception& error) {
        // The goodbye is best effort; the operator's disconnect stands, so the link is
        // closed all the same: left open, it would refuse every later connect attempt.
        DropLink();
        goodbyeFailure = QString::fromUtf8(error.what());
    }
    monitor_.OperatorDisconnected(goodbyeFailure);
    Button_Connect->setText(textConnect);
}

void Tfr_main::TCPConnected() {
    try {
        ExchangeMessage(TCP, ServerMessages::Connect);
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
    monitor_.BoardRewritten(QStringLiteral("Aktualisieren"));
    ClearData();
    GetData();
}

void Tfr_main::ShowDisconnected() {
    monitor_.LinkFoundDown();
    Button_Connect->setText(textConnect);
    if (CheckBox_AutoConnect->isChecked())
        Timer_Connect.SetEnabled(true);
}

// Every way out of a poll is told to the monitor; an error on its way to the caller, too.
void Tfr_main::GetData() try {
    if (!TCP.Connected()) {
        ShowDisconnected();
        return;
    }
    TCP.SetMaxLineLength(pollReplyLimit);
    QString reply;
    try {
        reply = ExchangeMessage(TCP, ServerMessages::Data);
    } catch (const LineLengthError&) {
        // The surplus stays buffered and would fail every later poll on this connection:
        // close it, so that the next tick finds the link down and a new connection starts.
        DropLink();
        throw;
    }
    if (TrimControls(QStringView(reply)).isEmpty()) {
        monitor_.ReplyEmpty();
        return;
    }
    // The board missed lines (its device was gone, the port busy, a line given up): once the
    // port takes lines again, rebuild the board whole, as a refresh does.
    if (boardWriter_.PortBackAfterLoss()) {
        monitor_.BoardRewritten(QStringLiteral("Zeilen verloren, Anschluss wieder bereit"));
        ClearData();
    }
    const ReplySaving saving{CheckBox_XML->isChecked(),
                             QDir::current().filePath(QStringLiteral("Mondrel.xml"))};
    const ReplyOutcome outcome = ApplyReply(XML, reply, saving);
    if (!outcome.proceed) {
        monitor_.ReplyRejected(reply);
        return;
    }
    monitor_.ReplyUsable();
    WriteBoard(outcome);
} catch (const std::exception& error) {
    monitor_.PollFailed(QString::fromUtf8(error.what()));
    throw;
}

void Tfr_main::DropLink() {
    TCP.CloseGracefully();
    TCP.Disconnect(); // a connection marked closed is shut without the disconnected event
}

void Tfr_main::FormClose() {
    monitor_.Closing();
    if (TCP.Connected()) {
        try {
            CloseLink(TCP);
            monitor_.GoodbyeAtClose({});
        } catch (const std::exception& error) {
            // The goodbye is best effort; the settings are written all the same.
            monitor_.GoodbyeAtClose(QString::fromUtf8(error.what()));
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
