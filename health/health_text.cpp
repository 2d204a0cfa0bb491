/*
 * Formats ages, times of day, port names and the feed's state for display.
 */
#include "health/health_text.h"

#include <algorithm>

QString elapsedText(const QDateTime& since, const QDateTime& now) {
    // A clock set back must not show a negative age.
    const qint64 seconds = std::max<qint64>(0, since.msecsTo(now) / 1000);
    // Each unit lasts until two of the next are full, and division drops the rest: 119 s stays
    // "119 s", 120 s gives "2 min", 7200 s gives "2 h".
    if (seconds < 120)
        return QStringLiteral("%1 s").arg(seconds);
    if (seconds < 120 * 60)
        return QStringLiteral("%1 min").arg(seconds / 60);
    return QStringLiteral("%1 h").arg(seconds / 3600);
}

QString clockText(const QDateTime& at) {
    return at.toLocalTime().toString(QStringLiteral("HH:mm:ss"));
}

QString portText(const BoardPortName& port) {
    if (port.device.isEmpty())
        return port.name;
    if (port.name.isEmpty())
        return port.device;
    return QStringLiteral("%1 (%2)").arg(port.name, port.device);
}

QString feedText(const QString& url, const QString& failure) {
    // A failure text takes precedence, and the url is then left out.
    if (!failure.isEmpty())
        return QStringLiteral("Feed für den Stream nicht gestartet: %1").arg(failure);
    return QStringLiteral("Feed für den Stream: %1").arg(url);
}
