/*
 * Translates what happens in the connector into log lines, health events and poll counts. Reports
 * about link and board go through apply, which updates health_ and then runs onHealthChanged; the
 * window reads the result back through colour, linkText and boardText. Replies, good or bad, end
 * in replyJudged. Board output is framed by boardStageStarted and boardStageEnded, with port
 * events in between, and is reported as a success once per stage. Remembered conditions keep a
 * repeated fault from filling the log.
 */
#include "app/connector_monitor.h"

#include <utility>

#include "health/health_text.h"
#include "records/board_capture.h"
#include "records/event_log.h"
#include "records/log_categories.h"
#include "records/visible_bytes.h"

namespace {

using LogArea = const QLoggingCategory& (*)();

// The reply's beginning, at the debug level only: it is the server's content.
constexpr qsizetype replyShownAtDebug = 2000;

// The area is the category function itself, called here. noquote keeps Qt from putting quotes
// around the text and escaping characters in it.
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

// Called for faults alone. Missing and Lost share the default, and so would a new kind without a
// case of its own.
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

// Faults are defined by exclusion: a kind added later counts as a fault until it is listed here.
bool isFault(PortEvent::Kind kind) {
    return kind != PortEvent::Kind::Opened && kind != PortEvent::Kind::Reopened &&
           kind != PortEvent::Kind::Written;
}

} // namespace

// An empty function is replaced at once, so the rest of the class can call clock_ without testing
// it.
ConnectorMonitor::ConnectorMonitor(Clock clock) : clock_(std::move(clock)) {
    if (!clock_)
        clock_ = [] { return QDateTime::currentDateTimeUtc(); };
}

// Without openLog there is nothing to finish. The members outlive this body, so log_ still exists
// while the last lines are written.
ConnectorMonitor::~ConnectorMonitor() {
    if (!log_)
        return;
    // Covers the polls since the last periodic summary, which would otherwise be missing from the
    // log.
    if (const auto rest = summary_.takeRest(clock_()))
        info(logLink, summaryText(*rest));
    info(logUi, QStringLiteral("Ende"));
}

void ConnectorMonitor::openLog(const QString& settingsPath) {
    log_ = std::make_unique<EventLog>(EventLog::pathBeside(settingsPath), clock_);
}

void ConnectorMonitor::startCapture(const QString& settingsPath) {
    capture_ = std::make_unique<BoardCapture>(BoardCapture::pathBeside(settingsPath));
    info(logBoard, QStringLiteral("Mitschnitt der Bytes an die Tafel in %1").arg(capture_->path()));
}

void ConnectorMonitor::started(const QString& version, const QString& settingsPath,
                               const QString& ports) {
    // The three texts go in with one arg call, so a "%3" inside a path stays as it is.
    info(logUi, QStringLiteral("Start: Mondrel Connector %1, Einstellungen %2, Anschlüsse %3")
                    .arg(version.isEmpty() ? QStringLiteral("ohne Version") : version, settingsPath,
                         ports.isEmpty() ? QStringLiteral("keine") : ports));
}

void ConnectorMonitor::styleChosen(int from, int to) {
    // Choosing the same style again logs no change, yet the rewrite of the board below is still
    // logged.
    if (from != to)
        info(logUi, QStringLiteral("Namensschreibweise %1 statt %2").arg(to).arg(from));
    boardRewritten(QStringLiteral("Namensschreibweise"));
}

void ConnectorMonitor::errorShown(const QString& text) {
    warning(logUi, QStringLiteral("Fehlermeldung: %1").arg(text));
}

void ConnectorMonitor::errorNotShown(const QString& text) {
    warning(logUi, QStringLiteral("Fehler beim Ende der Sitzung, ohne Meldung: %1").arg(text));
}

void ConnectorMonitor::settingsWritten(const QString& path) {
    info(logSettings, QStringLiteral("Einstellungen geschrieben: %1").arg(path));
}

void ConnectorMonitor::settingsFailed(const QString& why) {
    qCCritical(logSettings).noquote()
        << QStringLiteral("Einstellungen nicht geschrieben: %1").arg(why);
}

void ConnectorMonitor::portRejected(const QString& name, const QString& value, const QString& why) {
    warning(logSettings, QStringLiteral("[ports] %1=%2 nicht verwendet: %3").arg(name, value, why));
}

void ConnectorMonitor::closing() {
    info(logUi, QStringLiteral("Fenster wird geschlossen"));
}

void ConnectorMonitor::connected(const QString& server) {
    // Kept for linkFoundDown, which is not told the server's name.
    server_ = server;
    info(logLink, QStringLiteral("Verbunden mit %1").arg(server));
    boardRewritten(QStringLiteral("neue Verbindung"));
    apply(ConnectSucceeded{server});
}

void ConnectorMonitor::connectFailed(const QString& server, const QString& why) {
    warning(logLink, QStringLiteral("Verbindung zu %1 fehlgeschlagen: %2").arg(server, why));
    apply(::ConnectFailed{server, why});
}

void ConnectorMonitor::linkFoundDown() {
    // A loss is news just while a link stood, with fresh replies (Ok) or without (Stale). After a
    // failed connect or the operator's own disconnect the call does nothing.
    const LinkHealth before = health_.link();
    if (before != LinkHealth::Ok && before != LinkHealth::Stale)
        return; // found down again: no news
    const QString why = QStringLiteral("Verbindung zu %1 verloren").arg(server_);
    warning(logLink, why);
    apply(::LinkFoundDown{why});
}

void ConnectorMonitor::operatorDisconnected(const QString& goodbyeWhy) {
    info(logLink, goodbyeWhy.isEmpty()
                      ? QStringLiteral("Vom Bediener getrennt, Abmeldung gesendet")
                      : QStringLiteral("Vom Bediener getrennt, Abmeldung fehlgeschlagen: %1")
                            .arg(goodbyeWhy));
    apply(::OperatorDisconnected{});
}

// Logs without a health event, unlike operatorDisconnected.
void ConnectorMonitor::goodbyeAtClose(const QString& why) {
    if (why.isEmpty())
        info(logLink, QStringLiteral("Abmeldung beim Server gesendet"));
    else
        warning(logLink, QStringLiteral("Abmeldung fehlgeschlagen: %1").arg(why));
}

void ConnectorMonitor::replyEmpty() {
    replyJudged(false, QStringLiteral("keine Antwort"));
}

void ConnectorMonitor::replyRejected(const ReplyProblem& problem, const QString& reply) {
    // Neither cut nor formatted unless the debug level is on. The warning from replyJudged carries
    // the reason without the reply's content.
    qCDebug(logLink).noquote() << QStringLiteral("Antwort: %1").arg(reply.left(replyShownAtDebug));
    replyJudged(false, whyReplyUnusable(problem));
}

void ConnectorMonitor::replyUsable() {
    replyJudged(true, {});
}

void ConnectorMonitor::replyCopyWritten(FileWrite how) {
    if (how == FileWrite::InPlace && !copyInPlaceLogged_) {
        info(logLink, QStringLiteral("Mondrel.xml wird an Ort und Stelle geschrieben: ein anderes "
                                     "Programm hält die Datei offen"));
        copyInPlaceLogged_ = true;
    }
    // Either way of writing ends an earlier failure; if there was none, copyFine stays silent.
    copyFine(QStringLiteral("Mondrel.xml wird wieder geschrieben"));
}

void ConnectorMonitor::replyCopyFailed(const QString& why) {
    // Asked before apply, so it tells whether an earlier copy had already failed. In a row of
    // failures the first is logged, while each one passes its reason to the health model.
    if (!health_.copyFailing())
        warning(logLink, why);
    apply(ReplyCopyFailed{why});
}

void ConnectorMonitor::replyCopyOff() {
    copyFine(QStringLiteral("XML speichern ist aus"));
}

// Shared by a successful copy and by switching the copy off: both end a failure, and the news is
// logged only if there was one.
void ConnectorMonitor::copyFine(const QString& news) {
    if (!health_.copyFailing())
        return;
    info(logLink, news);
    apply(ReplyCopyFine{});
}

void ConnectorMonitor::pollFailed(const QString& why) {
    // A fault on the board's side does not reach replyJudged, so it neither counts as an unusable
    // reply nor harms the link's health.
    if (inBoardStage_)
        boardStageEnded(); // the stage's fault was reported as it happened
    else
        replyJudged(false, why);
}

void ConnectorMonitor::replyJudged(bool usable, const QString& why) {
    // Read before apply, so that the transition shows: going from Ok to Stale is logged once,
    // while Stale followed by Stale adds no line about it.
    const LinkHealth before = health_.link();
    summary_.countPoll(usable, clock_());
    if (!usable)
        warning(logLink, QStringLiteral("Antwort nicht verwertbar: %1").arg(why));
    // Raised before apply, because apply runs onHealthChanged and the window may ask for
    // usableReplies() in there.
    if (usable)
        ++usableReplies_;
    if (usable)
        apply(::ReplyUsable{});
    else
        apply(ReplyUnusable{why});
    const LinkHealth after = health_.link();
    if (before != LinkHealth::Stale && after == LinkHealth::Stale)
        warning(logLink, QStringLiteral("Seit %1 Abfragen keine verwertbare Antwort")
                             .arg(HealthModel::stalePolls));
    if (before == LinkHealth::Stale && after == LinkHealth::Ok)
        info(logLink, QStringLiteral("Wieder verwertbare Antworten"));
    // Comes after countPoll, so the current poll is part of the summary. Summaries are checked for
    // here alone; while no replies are judged, none is written.
    logSummaryIfDue();
}

void ConnectorMonitor::logSummaryIfDue() {
    if (const auto due = summary_.takeDue(clock_()))
        info(logLink, summaryText(*due));
}

void ConnectorMonitor::snapshotCleared() {
    apply(BoardReset{});
}

// Writes the log line and nothing more: it neither empties the snapshot nor changes the health.
void ConnectorMonitor::boardRewritten(const QString& why) {
    info(logBoard, QStringLiteral("Die ganze Tafel wird neu geschrieben (%1)").arg(why));
}

// Lines written outside a stage also raise linesInStage_; the reset here drops them from the
// count.
void ConnectorMonitor::boardStageStarted() {
    inBoardStage_ = true;
    boardFaultInStage_ = false;
    linesInStage_ = 0;
}

void ConnectorMonitor::boardStageEnded() {
    // Makes a second call harmless, for instance when pollFailed has already ended the stage.
    if (!inBoardStage_)
        return;
    inBoardStage_ = false;
    // Flushed even after a fault, so the capture keeps the bytes written before it.
    if (capture_)
        capture_->flush();
    // Success needs at least one line and no fault. Three lines followed by a lost device report
    // just the fault, and a stage with nothing due leaves the board's health as it was.
    if (!boardFaultInStage_ && linesInStage_ > 0)
        apply(BoardLinesSent{lastPort_, linesInStage_});
}

void ConnectorMonitor::noPortChosen() {
    boardFaultInStage_ = true;
    if (!noPortLogged_)
        warning(logBoard, QStringLiteral("Kein COM-Port gewählt: die Zeilen für die Tafel gehen "
                                         "verloren"));
    noPortLogged_ = true;
    // Forgets the port's last condition, so that the next port event is logged even if it is of
    // the same kind as before. In turn, logPortCondition clears noPortLogged_ when it records a
    // new condition.
    loggedPortCondition_.reset();
    apply(BoardFailed{BoardFault::NoPortChosen, {}, {}});
}

void ConnectorMonitor::portEventHappened(const PortEvent& event) {
    // Set first, because logPortCondition and the events for the health model take the port from
    // here.
    lastPort_ = portOf(event);
    if (event.kind == PortEvent::Kind::Written) {
        ++linesInStage_;
        summary_.countLines(1);
        if (capture_)
            capture_->record(clock_(), event.bytes);
        if (logBoard().isDebugEnabled())
            qCDebug(logBoard).noquote()
                << QStringLiteral("%1: %2").arg(event.name, visibleBytes(event.bytes));
    }
    // Written events go in too: they are how the log learns that a board which gave up accepts
    // bytes again.
    logPortCondition(event);
    if (!isFault(event.kind))
        return;
    // A port can also fail between stages; the fault then reaches the health model without marking
    // a stage.
    if (inBoardStage_)
        boardFaultInStage_ = true;
    apply(BoardFailed{faultOf(event.kind), lastPort_, event.detail});
}

// Logs changes of condition rather than events. GaveUp, GaveUp, Written, GaveUp gives a warning,
// nothing, the news that the board accepts again, and a second warning.
void ConnectorMonitor::logPortCondition(const PortEvent& event) {
    using Kind = PortEvent::Kind;
    if (event.kind == Kind::Written) {
        if (loggedPortCondition_ == Kind::GaveUp)
            info(logBoard,
                 QStringLiteral("%1: die Tafel nimmt wieder an").arg(portText(lastPort_)));
        // A written line proves the port open, so any remembered fault is replaced and will be
        // logged if it returns. Reopened is kept, as it already means open.
        if (loggedPortCondition_ != Kind::Opened && loggedPortCondition_ != Kind::Reopened)
            loggedPortCondition_ = Kind::Opened;
        return;
    }
    // While nothing is remembered, the empty optional equals no kind, so the first event is
    // logged.
    if (loggedPortCondition_ == event.kind)
        return; // a fault repeated for every line due is logged once
    loggedPortCondition_ = event.kind;
    noPortLogged_ = false;
    const QString port = portText(lastPort_);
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

// The one way into the health model. The model is updated before the callback, so the window reads
// the new state. The callback runs for each event, even if the colour stays the same, and may be
// unset.
void ConnectorMonitor::apply(const HealthEvent& event) {
    health_.apply(event, clock_());
    if (onHealthChanged)
        onHealthChanged();
}

HealthColour ConnectorMonitor::colour() const {
    return health_.colour();
}

QString ConnectorMonitor::linkText() const {
    const QString link = health_.linkText(clock_());
    // The feed's line goes below the link's; without one there is no trailing line break.
    return feedText_.isEmpty() ? link : link + u'\n' + feedText_;
}

void ConnectorMonitor::feedStarted(const QStringList& addresses) {
    const QString shown = addresses.join(QStringLiteral(", "));
    info(logFeed, QStringLiteral("Feed für den Stream unter %1").arg(shown));
    // Stored before the callback, which may fetch linkText. The feed is not part of the health
    // model, so its start or failure changes the tooltip but not the colour, and the callback is
    // run directly instead of through apply.
    feedText_ = feedText(shown, {});
    if (onHealthChanged)
        onHealthChanged();
}

void ConnectorMonitor::feedFailed(const QString& why) {
    warning(logFeed, QStringLiteral("Feed für den Stream nicht gestartet: %1").arg(why));
    feedText_ = feedText({}, why);
    if (onHealthChanged)
        onHealthChanged();
}

// Worked out for the moment of the call, so a caller that wants a current text has to ask again.
QString ConnectorMonitor::boardText() const {
    return health_.boardText(clock_());
}
