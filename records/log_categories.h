#pragma once

#include <QLoggingCategory>

// The areas of the event log. Info and above are on; QT_LOGGING_RULES such as
// "mondrel.board.debug=true" turn on the debug level (each board line, reply content).
Q_DECLARE_LOGGING_CATEGORY(logLink)
Q_DECLARE_LOGGING_CATEGORY(logBoard)
Q_DECLARE_LOGGING_CATEGORY(logSettings)
Q_DECLARE_LOGGING_CATEGORY(logUi)
Q_DECLARE_LOGGING_CATEGORY(logFeed)

/// The prefix of every category the event log keeps: "mondrel." then the area.
inline constexpr char logCategoryPrefix[] = "mondrel.";
