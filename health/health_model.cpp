/*
 * Keeps the state of the link, the board and the reply copy, moved only by events that apply hands
 * to the matching on overload. The link leaves Off or Down for Ok only through a successful
 * connect; replies then move it between Ok and Stale. The board changes on lines sent, faults and
 * resets, independently of the link. The colour and the German texts are worked out from these
 * fields on request, with ages measured against the caller's moment.
 */
#include "health/health_model.h"

#include "health/health_text.h"

namespace {

QString linesText(int lines) {
    return lines == 1 ? QStringLiteral("1 Zeile") : QStringLiteral("%1 Zeilen").arg(lines);
}

} // namespace

void HealthModel::apply(const HealthEvent& event, const QDateTime& at) {
    // The overload is chosen at compile time, so a new alternative in HealthEvent needs its own on
    // before this builds.
    std::visit([this, &at](const auto& happened) { on(happened, at); }, event);
}

void HealthModel::on(const ConnectSucceeded& event, const QDateTime& at) {
    link_ = LinkHealth::Ok;
    server_ = event.server;
    linkSince_ = at;
    // Both are reset so that a new connection starts with no reply seen and a full allowance of
    // polls before it turns stale.
    lastUsable_.reset();
    unusableInARow_ = 0;
    linkWhy_.clear();
}

void HealthModel::on(const ConnectFailed& event, const QDateTime& at) {
    server_ = event.server;
    goDown(event.why, at);
}

void HealthModel::on(const LinkFoundDown& event, const QDateTime& at) {
    // Polls go on while the link is down; only the first one that finds it so is news, and a
    // refresh before any connection was asked for changes nothing.
    if (linkUp())
        goDown(event.why, at);
}

void HealthModel::on(const OperatorDisconnected&, const QDateTime& at) {
    // The last usable moment stays readable through lastUsable until the next successful connect
    // clears it.
    link_ = LinkHealth::Off;
    linkSince_ = at;
    linkWhy_.clear();
}

void HealthModel::on(const ReplyUsable&, const QDateTime& at) {
    // A reply that arrives while the link is off or down must not make it look connected.
    if (!linkUp())
        return;
    link_ = LinkHealth::Ok;
    lastUsable_ = at;
    unusableInARow_ = 0;
}

void HealthModel::on(const ReplyUnusable& event, const QDateTime&) {
    if (!linkUp())
        return;
    linkWhy_ = event.why;
    // With stalePolls at 3, the first two unusable replies leave the link Ok and the third makes
    // it Stale; one usable reply starts the count again.
    if (++unusableInARow_ >= stalePolls)
        link_ = LinkHealth::Stale;
}

void HealthModel::on(const BoardLinesSent& event, const QDateTime& at) {
    // A poll with nothing due says nothing about the port, so a failing board stays failing.
    if (event.lines <= 0)
        return;
    board_ = BoardHealth::Ok;
    port_ = event.port;
    linesSent_ = event.lines;
    sentAt_ = at;
}

void HealthModel::on(const BoardFailed& event, const QDateTime& at) {
    // The same fault going on keeps the moment it began.
    const bool sameFault =
        board_ == BoardHealth::Failing && fault_ == event.fault && port_ == event.port;
    // Decided before the fields below are overwritten. A new detail alone does not restart the
    // time, but another fault or port does.
    if (!sameFault)
        faultSince_ = at;
    board_ = BoardHealth::Failing;
    fault_ = event.fault;
    port_ = event.port;
    faultDetail_ = event.detail;
}

void HealthModel::on(const BoardReset&, const QDateTime&) {
    // A reset does not mend a failing port: that shows until lines get through again.
    if (board_ == BoardHealth::Ok)
        board_ = BoardHealth::Idle;
}

void HealthModel::on(const ReplyCopyFailed& event, const QDateTime& at) {
    // Repeated failures keep the time of the first one; a copy that went well ends the run.
    if (!copyFailing_)
        copyFailingSince_ = at;
    copyFailing_ = true;
    copyWhy_ = event.why;
}

void HealthModel::on(const ReplyCopyFine&, const QDateTime&) {
    copyFailing_ = false;
}

void HealthModel::goDown(const QString& why, const QDateTime& at) {
    // Failed retries while already down keep the moment the outage began and only renew the
    // reason.
    if (link_ != LinkHealth::Down)
        linkSince_ = at;
    link_ = LinkHealth::Down;
    linkWhy_ = why;
}

std::optional<BoardFault> HealthModel::fault() const {
    // Outside Failing, fault_ holds its default or an old fault, so it must not be handed out.
    if (board_ != BoardHealth::Failing)
        return std::nullopt;
    return fault_;
}

HealthColour HealthModel::colour() const {
    // The order ranks the states: a failing board is red even with the link off, whereas a failing
    // copy gives amber only on an Ok link and leaves a link that is off grey.
    if (link_ == LinkHealth::Down || board_ == BoardHealth::Failing)
        return HealthColour::Red;
    if (link_ == LinkHealth::Stale || (link_ == LinkHealth::Ok && copyFailing_))
        return HealthColour::Amber;
    if (link_ == LinkHealth::Off)
        return HealthColour::Grey;
    return HealthColour::Green;
}

QString HealthModel::linkText(const QDateTime& now) const {
    QString state = linkStateText(now);
    if (!copyFailing_)
        return state;
    // The arguments go in with one call, so a percent sign and digit inside a reason is not taken
    // for a placeholder.
    return QStringLiteral("%1\nSeit %2: %3").arg(state, clockText(copyFailingSince_), copyWhy_);
}

QString HealthModel::linkStateText(const QDateTime& now) const {
    switch (link_) {
    case LinkHealth::Off:
        // No event has set the time yet, which tells a fresh start from an operator's disconnect.
        if (!linkSince_.isValid())
            return QStringLiteral("Noch nicht verbunden");
        return QStringLiteral("Getrennt seit %1").arg(clockText(linkSince_));
    case LinkHealth::Ok:
        if (!lastUsable_)
            return QStringLiteral("Verbunden mit %1 – noch keine Antwort").arg(server_);
        return QStringLiteral("Verbunden mit %1 – letzte gültige Antwort vor %2")
            .arg(server_, elapsedText(*lastUsable_, now));
    case LinkHealth::Stale:
        // Without a usable reply on this connection, the age counts from the connect.
        return QStringLiteral("Seit %1 keine verwertbare Antwort (%2)")
            .arg(elapsedText(lastUsable_.value_or(linkSince_), now), linkWhy_);
    case LinkHealth::Down:
        return QStringLiteral("Nicht verbunden seit %1 – %2").arg(clockText(linkSince_), linkWhy_);
    }
    return {};
}

QString HealthModel::boardText(const QDateTime& now) const {
    const QString port = portText(port_);
    switch (board_) {
    case BoardHealth::Idle:
        // After a reset the last lines sent are still worth knowing.
        if (!sentAt_.isValid())
            return QStringLiteral("Noch nichts an die Anzeigetafel gesendet");
        return QStringLiteral("%1: zuletzt %2 vor %3 gesendet, seither nichts fällig")
            .arg(port, linesText(linesSent_), elapsedText(sentAt_, now));
    case BoardHealth::Ok:
        return QStringLiteral("%1: %2 vor %3 gesendet")
            .arg(port, linesText(linesSent_), elapsedText(sentAt_, now));
    case BoardHealth::Failing:
        // The faults are worded below, where faultSince_ has been set.
        break;
    }
    const QString since = clockText(faultSince_);
    switch (fault_) {
    case BoardFault::NoPortChosen:
        return QStringLiteral("Kein COM-Port gewählt (seit %1)").arg(since);
    case BoardFault::DeviceMissing:
        // The name stands alone here, without the device in brackets; portText steps in only when
        // there is no name.
        return QStringLiteral("%1: Gerät fehlt seit %2")
            .arg(port_.name.isEmpty() ? port : port_.name, since);
    case BoardFault::PortBusy:
        return QStringLiteral("%1: von einem anderen Programm belegt seit %2").arg(port, since);
    case BoardFault::OpenFailed:
        return QStringLiteral("%1: lässt sich seit %2 nicht öffnen (%3)")
            .arg(port, since, faultDetail_);
    case BoardFault::WritesGaveUp:
        return QStringLiteral("%1: Anzeigetafel nimmt seit %2 nichts an, Senden abgebrochen")
            .arg(port, since);
    }
    return {};
}
