#pragma once

#include <memory>

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include "tools/statsim/game_model.h"
#include "tools/statsim/recording.h"
#include "tools/statsim/stats_server.h"

/// Plays the game model in real time: one step per interval, reporting quarters and the
/// end of the game, and keeping each new document in a recording when asked to.
class GameClock : public QObject {
    Q_OBJECT
public:
    GameClock(GameSettings settings, int stepMs, std::unique_ptr<RecordingWriter> recording,
              ServerLog log, QObject* parent = nullptr);

    /// The document of the game as it stands.
    QString document() const { return document_; }

private:
    void tick();
    void keep();

    GameModel model_;
    QString document_;
    std::unique_ptr<RecordingWriter> recording_;
    ServerLog log_;
    QTimer timer_;
    QElapsedTimer sinceStart_;
};

/// Serves a recording on its own clock: the reply in force at the time elapsed since the
/// start, times the speed factor.
class ReplayClock {
public:
    ReplayClock(std::vector<RecordedReply> replies, double speed);

    QString document() const;
    qint64 recordingLengthMs() const { return replies_.back().atMs; }

private:
    std::vector<RecordedReply> replies_;
    double speed_;
    QElapsedTimer sinceStart_;
};
