/*
 * Defines the logging categories of the event log, each enabled from info level up.
 */
#include "records/log_categories.h"

Q_LOGGING_CATEGORY(logLink, "mondrel.link", QtInfoMsg)
Q_LOGGING_CATEGORY(logBoard, "mondrel.board", QtInfoMsg)
Q_LOGGING_CATEGORY(logSettings, "mondrel.settings", QtInfoMsg)
Q_LOGGING_CATEGORY(logUi, "mondrel.ui", QtInfoMsg)
Q_LOGGING_CATEGORY(logFeed, "mondrel.feed", QtInfoMsg)
