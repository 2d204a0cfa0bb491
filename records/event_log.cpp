/*
 * Routes Qt's log messages into the event log. The first EventLog installs the process-wide
 * handler and the last one to go puts the earlier handler back. In between, handleMessage gives
 * messages under the log's prefix to the newest log and passes the others on. logsMutex guards the
 * list of logs and stays locked during the write, so lines from several threads follow one
 * another.
 */
#include "records/event_log.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <mutex>
#include <vector>

#include <QDir>
#include <QFileInfo>

#include "records/log_categories.h"

namespace {

// The message handler is one per process; it reaches the log through these.
std::mutex logsMutex;
// Not owned, in order of creation: each log enters itself in its constructor and leaves in its
// destructor, so the last entry is the newest log still alive.
std::vector<EventLog*> openLogs;
QtMessageHandler handlerBefore = nullptr;

const char* levelName(QtMsgType type) {
    switch (type) {
    case QtDebugMsg:
        return "DEBUG";
    case QtInfoMsg:
        return "INFO ";
    case QtWarningMsg:
        return "WARN ";
    case QtCriticalMsg:
        return "ERROR";
    case QtFatalMsg:
        return "FATAL";
    }
    return "?    ";
}

void passOn(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (handlerBefore) {
        handlerBefore(type, context, message);
        return;
    }
    // Without an earlier handler the message goes to stderr, formatted by Qt's message pattern.
    std::fputs(qPrintable(qFormatLogMessage(type, context, message) + u'\n'), stderr);
}

} // namespace

QString EventLog::pathBeside(const QString& settingsPath) {
    return QFileInfo(settingsPath).absoluteDir().filePath(QStringLiteral("Mondrel.log"));
}

EventLog::EventLog(const QString& path, Clock clock, qint64 cap)
    : file_(path, cap), clock_(std::move(clock)) {
    if (!clock_)
        clock_ = [] { return QDateTime::currentDateTimeUtc(); };
    const std::lock_guard lock(logsMutex);
    // Only the first log installs the handler. A second installation would return handleMessage
    // itself as the earlier handler, and passOn would then call it without end.
    if (openLogs.empty())
        handlerBefore = qInstallMessageHandler(&EventLog::handleMessage);
    openLogs.push_back(this);
}

EventLog::~EventLog() {
    const std::lock_guard lock(logsMutex);
    // Logs may be destroyed in any order, so this one is searched for instead of taken from the
    // end.
    openLogs.erase(std::remove(openLogs.begin(), openLogs.end(), this), openLogs.end());
    if (openLogs.empty())
        qInstallMessageHandler(handlerBefore);
}

QByteArray EventLog::formatLine(const QDateTime& at, QtMsgType type, QByteArrayView area,
                                const QString& message) {
    QString text = message;
    text.replace(u'\r', QStringLiteral("\\r")).replace(u'\n', QStringLiteral("\\n"));
    QByteArray line = at.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8();
    line += ' ';
    line += levelName(type);
    line += ' ';
    // Pads but does not cut: "settings" fills the eight columns exactly, and a longer area would
    // push the message to the right.
    line += area.toByteArray().leftJustified(8, ' ');
    line += ' ';
    line += text.toUtf8();
    line += '\n';
    return line;
}

void EventLog::handleMessage(QtMsgType type, const QMessageLogContext& context,
                             const QString& message) {
    const QByteArrayView category(context.category ? context.category : "");
    if (!category.startsWith(logCategoryPrefix)) {
        passOn(type, context, message);
        return;
    }
    // The mutex is not recursive, so nothing called from write may log under the prefix: it would
    // wait for itself.
    const std::lock_guard lock(logsMutex);
    // sizeof counts the terminating zero, hence the minus one: "mondrel.link" loses 8 characters
    // and leaves "link".
    if (!openLogs.empty())
        openLogs.back()->write(type, category.sliced(sizeof(logCategoryPrefix) - 1), message);
}

void EventLog::write(QtMsgType type, QByteArrayView area, const QString& message) noexcept {
    try {
        file_.append(formatLine(clock_(), type, area, message));
    } catch (const std::exception&) {
        // The log never disturbs the work it records.
    }
}
