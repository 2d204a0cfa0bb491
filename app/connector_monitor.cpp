#include "app/connector_monitor.h"

#include <utility>

#include "game/reply_diagnosis.h"
#include "health/health_text.h"
#include "records/board_capture.h"
#include "records/event_log.h"
#include "records/log_categories.h"
#include "records/visible_line.h"

namespace {

using LogArea = const QLoggingCategory& (*)();

// The reply's beginning, at the debug level only: it is the server's content.
constexpr qsizetype replyShownAtDebug = 2000;

void info(LogArea area, const QString& text) {
    qCInfo(area).noquote() << text;
}

void warning(LogArea area, const QString& text) {
    qCWarning(area).noquote() << text;
}

QString summaryText(const PollCounts& counts) {
    return QStringLiteral("Letzte %1 s: %2 Abfragen, %3 verwertbar, %4 Zeilen an die Tafel")
        .arg(counts.periodMs / 1000)
        .arg(counts.polls)
        .arg(counts.usable)
        .arg(counts.lines);
}

BoardPortName portOf(const PortEvent& event) {
    return {event.name, event.device};
}

BoardFault faultOf(PortEvent::Kind kind) {
    switch (kind) {
    case PortEvent::Kind::Busy:
        return BoardFault::PortBusy;
    case PortEvent::Kind::OpenFailed:
        return BoardFault::OpenFailed;
    case PortEvent::Kind::GaveUp:
        return BoardFault::WritesGaveUp;
    default:
        return BoardFault::DeviceMissing;
    }
}

bool isFault(PortEvent::Kind kind) {
    return kind != PortEvent::Kind::Opened && kind != PortEvent::Kind::Reopened &&
           kind != PortEvent::Kind::Written;
}

} // namespace

ConnectorMonitor::ConnectorMonitor(Clock clock) : clock_(std::move(clock)) {
    if (!clock_)
        clock_ = [] { return QDateTime::currentDateTimeUtc(); };
}

ConnectorMonitor::~ConnectorMonitor() {
    if (!log_)
        return;
    if (const auto rest = summary_.TakeRest(clock_()))
        info(logLink, summaryText(*rest));
    info(logUi, QStringLiteral("Ende"));
}

void ConnectorMonitor::OpenLog(const QString& settingsPath) {
    log_ = std::make_unique<EventLog>(EventLog::PathBeside(settingsPath), clock_);
}

void ConnectorMonitor::StartCapture(const QString& settingsPath) {
    capture_ = std::make_unique<BoardCapture>(BoardCapture::PathBeside(settingsPath));
    info(logBoard, QStringLiteral("Mitschnitt der Bytes an die Tafel in %1").arg(capture_->Path()));
}

void ConnectorMonitor::Started(const QString& version, const QString& settingsPath,
                               const QString& ports) {
    info(logUi, QStringLiteral("Start: Mondrel Connector %1, Einstellungen %2, Anschlüsse %3")
                    .arg(version.isEmpty() ? QStringLiteral("ohne Version") : version, settingsPath,
                         ports.isEmpty() ? QStringLiteral("keine") : ports));
}

void ConnectorMonitor::StyleChosen(int from, int to) {
    if (from != to)
        info(logUi, QStringLiteral("Namensschreibweise %1 statt %2").arg(to).arg(from));
    BoardRewritten(QStringLiteral("Namensschreibweise"));
}

void ConnectorMonitor::ErrorShown(const QString& text) {
    warning(logUi, QStringLiteral("Fehlermeldung: %1").arg(text));
}

void ConnectorMonitor::SettingsWritten(const QString& path) {
    info(logSettings, QStringLiteral("Einstellungen geschrieben: %1").arg(path));
}

void ConnectorMonitor::SettingsFailed(const QString& why) {
    qCCritical(logSettings).noquote()
        << QStringLiteral("Einstellungen nicht geschrieben: %1").arg(why);
}

void ConnectorMonitor::Closing() {
    info(logUi, QStringLiteral("Fenster wird geschlossen"));
}

void ConnectorMonitor::Connected(const QString& server) {
    server_ = server;
    info(logLink, QStringLiteral("Verbunden mit %1").arg(server));
    BoardRewritten(QStringLiteral("neue Verbindung"));
    apply(ConnectSucceeded{server});
}

void ConnectorMonitor::ConnectFailed(const QString& server, const QString& why) {
    warning(logLink, QStringLiteral("Verbindung zu %1 fehlgeschlagen: %2").arg(server, why));
    apply(::ConnectFailed{server, why});
}

void ConnectorMonitor::LinkFoundDown() {
    const LinkHealth before = health_.Link();
    if (before != LinkHealth::Ok && before != LinkHealth::Stale)
        return; // found down again: no news
    const QString why = QStringLiteral("Verbindung zu %1 verloren").arg(server_);
    warning(logLink, why);
    apply(::LinkFoundDown{why});
}

void ConnectorMonitor::OperatorDisconnected(const QString& goodbyeWhy) {
    info(logLink, goodbyeWhy.isEmpty()
                      ? QStringLiteral("Vom Bediener getrennt, Abmeldung gesendet")
                      : QStringLiteral("Vom Bediener getrennt, Abmeldung fehlgeschlagen: %1")
                            .arg(goodbyeWhy));
    apply(::OperatorDisconnected{});
}

void ConnectorMonitor::GoodbyeAtClose(const QString& why) {
    if (why.isEmpty())
        info(logLink, QStringLiteral("Abmeldung beim Server gesendet"));
    else
        warning(logLink, QStringLiteral("Abmeldung fehlgeschlagen: %1").arg(why));
}

void ConnectorMonitor::ReplyEmpty() {
    replyJudged(false, QStringLiteral("keine Antwort"));
}

void ConnectorMonitor::ReplyRejected(const QString& reply) {
    QString why = WhyReplyUnusable(reply);
    if (why.isEmpty()) // the document is fine: keeping it is what failed
        why = QStringLiteral("Mondrel.xml lässt sich nicht schreiben");
    qCDebug(logLink).noquote() << QStringLiteral("Antwort: %1").arg(reply.left(replyShownAtDebug));
    replyJudged(false, why);
}

void ConnectorMonitor::ReplyUsable() {
    replyJudged(true, {});
}

void ConnectorMonitor::PollFailed(const QString& why) {
    if (inBoardStage_)
        BoardStageEnded(); // the stage's fault was reported as it happened
    else
        replyJudged(false, why);
}

void ConnectorMonitor::replyJudged(bool usable, const QString& why) {
    const LinkHealth before = health_.Link();
    summary_.CountPoll(usable, clock_());
    if (!usable)
        warning(logLink, QStringLiteral("Antwort nicht verwertbar: %1").arg(why));
    if (usable)
        apply(::ReplyUsable{});
    else
        apply(ReplyUnusable{why});
    const LinkHealth after = health_.Link();
    if (before != LinkHealth::Stale && after == LinkHealth::Stale)
        warning(logLink, QStringLiteral("Seit %1 Abfragen keine verwertbare Antwort")
                             .arg(HealthModel::StalePolls));
    if (before == LinkHealth::Stale && after == LinkHealth::Ok)
        info(logLink, QStringLiteral("Wieder verwertbare Antworten"));
    logSummaryIfDue();
}

void ConnectorMonitor::logSummaryIfDue() {
    if (const auto due = summary_.TakeDue(clock_()))
        info(logLink, summaryText(*due));
}

void ConnectorMonitor::SnapshotCleared() {
    apply(BoardReset{});
}

void ConnectorMonitor::BoardRewritten(const QString& why) {
    info(logBoard, QStringLiteral("Die ganze Tafel wird neu geschrieben (%1)").arg(why));
}

void ConnectorMonitor::BoardStageStarted() {
    inBoardStage_ = true;
    boardFaultInStage_ = false;
    linesInStage_ = 0;
}

void ConnectorMonitor::BoardStageEnded() {
    if (!inBoardStage_)
        return;
    inBoardStage_ = false;
    if (capture_)
        capture_->Flush();
    if (!boardFaultInStage_ && linesInStage_ > 0)
        apply(BoardLinesSent{lastPort_, linesInStage_});
}

void ConnectorMonitor::NoPortChosen() {
    boardFaultInStage_ = true;
    if (!noPortLogged_)
        warning(logBoard, QStringLiteral("Kein COM-Port gewählt: die Zeilen für die Tafel gehen "
                                         "verloren"));
    noPortLogged_ = true;
    loggedPortCondition_.reset();
    apply(BoardFailed{BoardFault::NoPortChosen, {}, {}});
}

void ConnectorMonitor::PortEventHappened(const PortEvent& event) {
    lastPort_ = portOf(event);
    if (event.kind == PortEvent::Kind::Written) {
        ++linesInStage_;
        summary_.CountLines(1);
        if (capture_)
            capture_->Record(clock_(), event.bytes);
        if (logBoard().isDebugEnabled())
            qCDebug(logBoard).noquote()
                << QStringLiteral("%1: %2").arg(event.name, VisibleBoardBytes(event.bytes));
    }
    logPortCondition(event);
    if (!isFault(event.kind))
        return;
    if (inBoardStage_)
        boardFaultInStage_ = true;
    apply(BoardFailed{faultOf(event.kind), lastPort_, event.detail});
}

void ConnectorMonitor::logPortCondition(const PortEvent& event) {
    using Kind = PortEvent::Kind;
    if (event.kind == Kind::Written) {
        if (loggedPortCondition_ == Kind::GaveUp)
            info(logBoard,
                 QStringLiteral("%1: die Tafel nimmt wieder an").arg(PortText(lastPort_)));
        if (loggedPortCondition_ != Kind::Opened && loggedPortCondition_ != Kind::Reopened)
            loggedPortCondition_ = Kind::Opened;
        return;
    }
    if (loggedPortCondition_ == event.kind)
        return; // a fault repeated for every line due is logged once
    loggedPortCondition_ = event.kind;
    noPortLogged_ = false;
    const QString port = PortText(lastPort_);
    switch (event.kind) {
    case Kind::Opened:
        info(logBoard, QStringLiteral("%1 geöffnet").arg(port));
        break;
    case Kind::Reopened:
        info(logBoard, QStringLiteral("%1 wieder da und geöffnet").arg(port));
        break;
    case Kind::Busy:
        warning(logBoard, QStringLiteral("%1 von einem anderen Programm belegt").arg(port));
        break;
    case Kind::Missing:
        warning(logBoard, QStringLiteral("%1 lässt sich nicht öffnen: Gerät fehlt").arg(port));
        break;
    case Kind::OpenFailed:
        warning(logBoard, QStringLiteral("%1 lässt sich nicht öffnen: %2").arg(port, event.detail));
        break;
    case Kind::GaveUp:
        warning(logBoard,
                QStringLiteral("%1: die Tafel nimmt nichts an, Senden abgebrochen").arg(port));
        break;
    case Kind::Lost:
        warning(logBoard,
                QStringLiteral("%1: Gerät verschwunden, Anschluss geschlossen").arg(port));
        break;
    case Kind::Written:
        break;
    }
}

void ConnectorMonitor::apply(const HealthEvent& event) {
    health_.Apply(event, clock_());
    if (OnHealthChanged)
        OnHealthChanged();
}

HealthColour ConnectorMonitor::Colour() const {
    return health_.Colour();
}

QString ConnectorMonitor::LinkText() const {
    return health_.LinkText(clock_());
}

QString ConnectorMonitor::BoardText() const {
    return health_.BoardText(clock_());
}
