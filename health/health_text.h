#pragma once

#include <QDateTime>
#include <QString>

#include "health/health_events.h"

/// How long ago, for a tooltip: "14 s" below two minutes, then "5 min", then "3 h".
QString elapsedText(const QDateTime& since, const QDateTime& now);

/// A moment as a tooltip names it: the local time of day, "20:41:07".
QString clockText(const QDateTime& at);

/// The feed for the stream in German words for the link's tooltip: where it serves, or why
/// it could not start.
QString feedText(const QString& url, const QString& failure);

/// "COM1 (/dev/ttyUSB0)", or the one of the two that is known.
QString portText(const BoardPortName& port);
