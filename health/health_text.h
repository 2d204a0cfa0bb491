#pragma once

#include <QDateTime>
#include <QString>

#include "health/health_events.h"

/// How long ago, for a tooltip: "14 s" below two minutes, then "5 min", then "3 h".
QString ElapsedText(const QDateTime& since, const QDateTime& now);

/// A moment as a tooltip names it: the local time of day, "20:41:07".
QString ClockText(const QDateTime& at);

/// "COM1 (/dev/ttyUSB0)", or the one of the two that is known.
QString PortText(const BoardPortName& port);
