#pragma once

#include <functional>

#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include "records/rotating_file.h"

/// The event log "Mondrel.log": the one message handler for the "mondrel.*" logging
/// categories writes each message as a line with the local date and time to the millisecond,
/// the level and the area. Messages of other categories go where they went before. While
/// several logs exist (tests), the newest receives the messages.
class EventLog {
public:
    using Clock = std::function<QDateTime()>;

    /// "Mondrel.log" in the folder of the settings file.
    static QString pathBeside(const QString& settingsPath);

    /// Starts receiving the messages; clock defaults to now. Lines show the local time.
    explicit EventLog(const QString& path, Clock clock = {}, qint64 cap = RotatingFile::defaultCap);
    /// Stops receiving; the log created before it, if any, takes over again.
    ~EventLog();
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    /// One line of the log: "2024-05-04 20:41:07.123 INFO  link     Verbunden ..." and LF.
    /// Line breaks inside the message are shown as \n so that an event stays one line.
    static QByteArray formatLine(const QDateTime& at, QtMsgType type, QByteArrayView area,
                                 const QString& message);

private:
    static void handleMessage(QtMsgType type, const QMessageLogContext& context,
                              const QString& message);
    void write(QtMsgType type, QByteArrayView area, const QString& message) noexcept;

    RotatingFile file_;
    Clock clock_;
};
