#pragma once

#include <functional>
#include <memory>

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "board/port_event.h"
#include "common/file_write.h"
#include "game/reply_diagnosis.h"
#include "health/health_model.h"
#include "health/poll_summary.h"

class BoardCapture;
class EventLog;

/// Keeps watch over the connector for the operator and for support: feeds the health model,
/// writes the event log and, when support asked for it, the board capture. The window calls
/// it at the moments that matter and paints what it says; it never reaches into the window.
class ConnectorMonitor {
public:
    using Clock = std::function<QDateTime()>;

    /// clock defaults to now in UTC: the local time is worked out only where it is shown.
    explicit ConnectorMonitor(Clock clock = {});
    /// Logs the last summary and the end, then closes the log.
    ~ConnectorMonitor();
    ConnectorMonitor(const ConnectorMonitor&) = delete;
    ConnectorMonitor& operator=(const ConnectorMonitor&) = delete;

    /// Runs after every change of health, so that the window can paint it.
    std::function<void()> onHealthChanged;

    /// Starts the event log beside the settings file.
    void openLog(const QString& settingsPath);
    /// Starts the board capture beside the settings file.
    void startCapture(const QString& settingsPath);

    // The program and the operator.
    void started(const QString& version, const QString& settingsPath, const QString& ports);
    void styleChosen(int from, int to);
    void errorShown(const QString& text);
    /// An error that no box shows: the session is ending.
    void errorNotShown(const QString& text);
    void settingsWritten(const QString& path);
    void settingsFailed(const QString& why);
    /// A configured port that is not listed, and why.
    void portRejected(const QString& name, const QString& value, const QString& why);
    void closing();

    // The feed for the stream.
    /// The feed serves; its overlay opens at these addresses.
    void feedStarted(const QStringList& addresses);
    /// The feed could not start, and why; the board is served all the same.
    void feedFailed(const QString& why);

    // The server link.
    void connected(const QString& server);
    void connectFailed(const QString& server, const QString& why);
    /// A poll's connection test found no link.
    void linkFoundDown();
    /// The operator's disconnect; why is empty when the goodbye went through.
    void operatorDisconnected(const QString& goodbyeWhy);
    /// The goodbye at close; why is empty when it went through.
    void goodbyeAtClose(const QString& why);
    void replyEmpty();
    /// A reply that did not reach the board, and why; the reply shows at the debug level only.
    void replyRejected(const ReplyProblem& problem, const QString& reply);
    void replyUsable();
    /// The poll's copy "Mondrel.xml" was written, in one step or in place.
    void replyCopyWritten(FileWrite how);
    /// The poll's copy could not be written, and why; the poll goes on without it.
    void replyCopyFailed(const QString& why);
    /// "XML speichern" is off: no copy was asked for.
    void replyCopyOff();
    /// An error left the poll: a link or value error before the board stage, or the board
    /// stage's own.
    void pollFailed(const QString& why);

    // The board.
    /// The snapshot was emptied: every row is due again.
    void snapshotCleared();
    /// The whole board is rewritten by the next lines, and why.
    void boardRewritten(const QString& why);
    void boardStageStarted();
    void boardStageEnded();
    /// A line was due and no port is chosen.
    void noPortChosen();
    void portEventHappened(const PortEvent& event);

    // What the window paints.
    HealthColour colour() const;
    LinkHealth linkHealth() const { return health_.link(); }
    /// The moment of the last usable reply; none before the first.
    const std::optional<QDateTime>& lastUsableAt() const { return health_.lastUsable(); }
    /// Usable replies since start: a new one means the snapshot holds new figures.
    long long usableReplies() const { return usableReplies_; }
    QString linkText() const;
    QString boardText() const;

private:
    void apply(const HealthEvent& event);
    void replyJudged(bool usable, const QString& why);
    void copyFine(const QString& news);
    void logPortCondition(const PortEvent& event);
    void logSummaryIfDue();

    Clock clock_;
    HealthModel health_;
    PollSummary summary_;
    std::unique_ptr<EventLog> log_;
    std::unique_ptr<BoardCapture> capture_;
    QString server_;
    long long usableReplies_ = 0;
    QString feedText_; // the feed's line of the link's tooltip; empty while it is off
    // The board stage of the poll running now, and what it wrote.
    bool inBoardStage_ = false;
    bool boardFaultInStage_ = false;
    int linesInStage_ = 0;
    BoardPortName lastPort_;
    // The port's condition last logged, so that a fault repeated line by line is logged once.
    std::optional<PortEvent::Kind> loggedPortCondition_;
    bool noPortLogged_ = false;
    // Written in place once already: said once a run, since a reader that opens the file now
    // and then makes the two ways take turns.
    bool copyInPlaceLogged_ = false;
};
