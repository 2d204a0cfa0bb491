/*
 * Carries changes from the caller's thread to the worker's through one waiting slot guarded by a
 * mutex. The call that fills the empty slot also queues a publish; later calls merge into it until
 * the publish empties it.
 */
#include "feed/feed_worker.h"

#include <utility>

void FeedWorker::hand(FeedChange change) {
    bool post = false;
    {
        const std::lock_guard lock(mutex_);
        if (!waiting_) {
            waiting_ = std::move(change);
            post = true;
        } else {
            FeedChange& merged = *waiting_;
            // A newer change without a game must not erase figures still waiting, and a reshape
            // once asked for stays asked for.
            if (change.game)
                merged.game = std::move(change.game);
            merged.nameStyle = change.nameStyle;
            merged.status = change.status;
            merged.reshape = merged.reshape || change.reshape;
        }
    }
    if (post)
        QMetaObject::invokeMethod(
            this, [this] { publishWaiting(); }, Qt::QueuedConnection);
}

void FeedWorker::start(const QString& address, quint16 port) {
    auto server = std::make_unique<FeedServer>(limits_);
    // Listening comes before the member is set, so a throw leaves server_ as it was.
    server->start(address, port);
    server_ = std::move(server);
}

void FeedWorker::publishWaiting() {
    FeedChange change;
    {
        const std::lock_guard lock(mutex_);
        if (!waiting_)
            return;
        change = std::move(*waiting_);
        waiting_.reset();
    }
    // Kept even without a server, because later changes may carry no game.
    if (change.game)
        game_ = std::move(change.game);
    if (!server_)
        return;
    if (change.reshape)
        server_->publish(feedDocument(*game_, change.nameStyle, change.status));
    else
        server_->publishTime(feedTime(change.status.pollTime));
}
