#pragma once

#include <QByteArray>

#include "board/scoreboard_port.h"

/// A port that takes every line at once and only counts it: the output without line time.
class DiscardingPort : public ScoreboardPort {
public:
    bool Connected() const override { return true; }
    bool Connect() override { return true; }
    bool SendString(const QByteArray& bytes) override {
        ++lines;
        bytesSent += bytes.size();
        return true;
    }

    long lines = 0;
    qint64 bytesSent = 0;
};
