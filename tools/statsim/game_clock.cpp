/*
 * Supplies the current document on real time, either by stepping a game model with a timer or by
 * looking up a recorded reply from the elapsed time. GameClock renders the document once per step
 * and caches it, so requests between two ticks get the same text that the recording holds.
 * ReplayClock needs no timer, because each call works out its position afresh.
 */
#include "tools/statsim/game_clock.h"

namespace {

int total(const SimTeam& team) {
    int points = 0;
    for (int quarter : team.quarterPoints)
        points += quarter;
    return points;
}

} // namespace

GameClock::GameClock(GameSettings settings, int stepMs, std::unique_ptr<RecordingWriter> recording,
                     ServerLog log, QObject* parent)
    : QObject(parent), model_(settings), document_(model_.document()),
      recording_(std::move(recording)), log_(std::move(log)) {
    sinceStart_.start();
    // Records the opening document before the first tick. sinceStart_ has to be running by now, as
    // keep() reads it.
    keep();
    connect(&timer_, &QTimer::timeout, this, &GameClock::tick);
    timer_.start(stepMs);
    log_(QStringLiteral("Spiel %1 gegen %2, Viertel 1")
             .arg(model_.home().name, model_.guest().name));
}

void GameClock::tick() {
    // Read before the step, which may itself move the game into the next quarter.
    const int quarter = model_.quarter();
    if (!model_.step())
        return;
    document_ = model_.document();
    keep();
    const QString score =
        QStringLiteral("%1:%2").arg(total(model_.home())).arg(total(model_.guest()));
    if (model_.finished()) {
        timer_.stop();
        log_(QStringLiteral("Spielende, %1").arg(score));
    } else if (model_.quarter() != quarter) {
        log_(QStringLiteral("Viertel %1, %2").arg(model_.quarter()).arg(score));
    }
}

void GameClock::keep() {
    if (!recording_)
        return;
    try {
        recording_->add(sinceStart_.elapsed(), document_);
    } catch (const RecordingError& error) {
        log_(QString::fromUtf8(error.what()) + QStringLiteral("; Aufzeichnung beendet"));
        // The game goes on without a recording: with the pointer empty, later calls of keep()
        // return at once.
        recording_.reset();
    }
}

ReplayClock::ReplayClock(std::vector<RecordedReply> replies, double speed)
    : replies_(std::move(replies)), speed_(speed) {
    sinceStart_.start();
}

// With speed 2, 1500 ms after the start this looks up 3000 ms. Past the end the last reply stays
// in force.
QString ReplayClock::document() const {
    return replyAt(replies_,
                   static_cast<qint64>(static_cast<double>(sinceStart_.elapsed()) * speed_))
        .text;
}
