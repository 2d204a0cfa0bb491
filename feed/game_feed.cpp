#include "feed/game_feed.h"

#include <exception>
#include <utility>

#include "feed/feed_worker.h"

#if QT_CONFIG(ssl)
#include <QSslConfiguration>
#endif

namespace {

// Runs the call in the object's thread and waits for it; what it throws is thrown here.
template <typename Call> void runIn(QObject* object, Call&& call) {
    std::exception_ptr failure;
    QMetaObject::invokeMethod(
        object,
        [&] {
            try {
                call();
            } catch (...) {
                failure = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace

GameFeed::GameFeed(FeedLimits limits) : worker_(new FeedWorker(limits)) {
#if QT_CONFIG(ssl)
    // Qt's HTTP server makes a TLS configuration as it is made, which loads and sets up the
    // system's TLS library: the configuration is part of the server's private data whenever
    // Qt is built with TLS, and its empty key loads the active TLS backend. The feed cannot go
    // without it: even choosing another backend loads them all to find it. Made first here,
    // on the caller's thread, the library is set up once for the process and released at its
    // end. Made first by the feed's thread, the library keeps state for that thread that it
    // releases only as the thread's last act, after the thread has told it ended: a program
    // that ends right then ends beside a thread still tearing that state down.
    [[maybe_unused]] const QSslConfiguration setUpOnThisThread;
#endif
    thread_.setObjectName(QStringLiteral("feed"));
    worker_->moveToThread(&thread_);
    QObject::connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
    thread_.start(QThread::LowPriority);
}

GameFeed::~GameFeed() {
    runIn(worker_, [this] { worker_->stop(); });
    thread_.quit();
    thread_.wait(); // the worker goes as the thread ends
}

void GameFeed::start(const QString& address, quint16 port) {
    quint16 listening = 0;
    runIn(worker_, [&] {
        worker_->start(address, port);
        listening = worker_->server()->port();
    });
    port_ = listening;
}

QByteArray GameFeed::document() const {
    QByteArray served;
    runIn(worker_, [&] {
        if (worker_->server())
            served = worker_->server()->document();
    });
    return served;
}

int GameFeed::streamCount() const {
    int streams = 0;
    runIn(worker_, [&] {
        if (worker_->server())
            streams = worker_->server()->streamCount();
    });
    return streams;
}

void GameFeed::update(const TXMLData& snapshot, bool usablePoll, std::int32_t nameStyle,
                      const FeedStatus& status) {
    // The time is the last usable poll's, whatever happened to the link since.
    FeedStatus shown = status;
    if (!usablePoll)
        shown.pollTime = status_.pollTime;
    const bool sameGame = !usablePoll || snapshot == *game_;
    const bool sameShape = sameGame && nameStyle == nameStyle_ && shown.link == status_.link &&
                           shown.board == status_.board && published_;
    if (sameShape && shown.pollTime == status_.pollTime)
        return;
    if (!sameGame)
        game_ = std::make_shared<const TXMLData>(snapshot);
    FeedChange change{.game = sameGame ? nullptr : game_,
                      .nameStyle = nameStyle,
                      .status = shown,
                      .reshape = !sameShape};
    nameStyle_ = nameStyle;
    status_ = shown;
    published_ = true;
    worker_->hand(std::move(change));
}
