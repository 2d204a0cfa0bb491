#pragma once

#include <QDateTime>
#include <QStringList>

#include "health/health_model.h"

class QWidget;

/// A clock the test moves: 20:41:00 local time until told otherwise.
struct TestClock {
    QDateTime now{QDate(2024, 5, 4), QTime(20, 41, 0)};

    void advance(int seconds) { now = now.addSecs(seconds); }
    /// The moment as tooltips show it, "20:41:07".
    QString shown() const { return now.toString(QStringLiteral("HH:mm:ss")); }
};

/// The badge colour the window's icon carries, read from its pixels; nothing when none of
/// the four colours is there.
std::optional<HealthColour> badgeShown(const QWidget& window);

/// The widget's tooltip as the operator would see it now: asks for it as hovering does.
QString tooltipShown(QWidget& widget);

/// The lines of a text file, without the last empty one.
QStringList fileLines(const QString& path);
