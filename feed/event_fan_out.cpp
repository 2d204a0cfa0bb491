/*
 * Keeps a list of event streams and writes the same bytes to each that is still open. The
 * heartbeat timer takes the same path through send as other events. The list holds guarded
 * pointers and does not own the connections; closed ones are dropped at the next send, not when
 * they close.
 */
#include "feed/event_fan_out.h"

#include <algorithm>

#include <QDateTime>

#include "feed/feed_connection.h"
#include "feed/feed_document.h"

namespace {

bool streaming(const QPointer<FeedConnection>& stream) {
    return !stream.isNull() && stream->mode() == FeedConnection::Mode::Stream;
}

} // namespace

EventFanOut::EventFanOut(int heartbeatMs) : heartbeatMs_(heartbeatMs) {
    // The timer is also the connection's context, so the lambda and its captured this go when the
    // timer does.
    QObject::connect(&heartbeatTimer_, &QTimer::timeout, &heartbeatTimer_, [this] { heartbeat(); });
}

void EventFanOut::start() {
    heartbeatTimer_.start(heartbeatMs_);
}

void EventFanOut::add(FeedConnection& stream) {
    streams_.emplace_back(&stream);
}

void EventFanOut::send(const QByteArray& event) {
    // Sending may drop a stream: its socket goes later, its place in the list stays till then.
    for (FeedConnection* stream : streams())
        stream->send(event);
}

int EventFanOut::count() const {
    // Counts only open streams, since the list may still hold closed ones.
    return static_cast<int>(std::count_if(streams_.begin(), streams_.end(), streaming));
}

void EventFanOut::heartbeat() {
    const QByteArray time = feedTime(QDateTime::currentDateTime()).toString().toUtf8();
    send("event: heartbeat\ndata: " + time + "\n\n");
}

// The streams still open; those gone are forgotten.
std::vector<FeedConnection*> EventFanOut::streams() {
    std::erase_if(streams_,
                  [](const QPointer<FeedConnection>& stream) { return !streaming(stream); });
    std::vector<FeedConnection*> open;
    open.reserve(streams_.size());
    for (const QPointer<FeedConnection>& stream : streams_)
        open.push_back(stream.data());
    return open;
}

QByteArray dataEvent(const QByteArray& data) {
    return "data: " + data + "\n\n";
}
