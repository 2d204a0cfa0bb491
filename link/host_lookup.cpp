/*
 * Each lookup runs on a detached thread and leaves its answer in a shared state, on which
 * resolve() waits for a limited time. Only the latest lookup is kept: a request for the same name
 * joins it while it runs or its answer is fresh, and another name replaces it. The mutex guards
 * that answer, not the HostLookup's own members, so calls to resolve() must not overlap.
 */
#include "link/host_lookup.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include <QUrl>

#ifdef Q_OS_WIN
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netdb.h>
#include <sys/socket.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

// The resolver itself, blocking; called on the lookup's own thread only. Not QHostInfo: it
// records into a cache owned by the application, which may be gone when a slow lookup ends.
QHostAddress firstIPv4Address(const QString& host) {
    const QByteArray name = QUrl::toAce(host);
    if (name.isEmpty())
        return {};
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(name.constData(), nullptr, &hints, &found) != 0 || found == nullptr)
        return {};
    const QHostAddress address(found->ai_addr);
    freeaddrinfo(found);
    return address;
}

} // namespace

struct HostLookup::Lookup {
    explicit Lookup(QString name) : host(std::move(name)) {}

    void run(const Resolver& resolver) {
        // Runs without the lock: a waiting caller must retake the mutex before its wait can time
        // out.
        const QHostAddress address = resolver(host);
        {
            std::lock_guard lock(mutex);
            result = address;
            doneAt = Clock::now();
            done = true;
        }
        finished.notify_all();
    }

    bool expired(std::chrono::milliseconds lifetime) {
        std::lock_guard lock(mutex);
        // A running lookup never expires, so retries for its name start no second thread. With a
        // lifetime of 5000 ms, an answer 5001 ms old is looked up afresh.
        return done && Clock::now() - doneAt > lifetime;
    }

    const QString host;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    QHostAddress result;
    Clock::time_point doneAt;
};

HostLookup::HostLookup(std::chrono::milliseconds resultLifetime, Resolver resolver)
    : resultLifetime_(resultLifetime),
      resolver_(resolver ? std::move(resolver) : Resolver(firstIPv4Address)) {}

// A lookup still running keeps its own share of the state and ends on its own.
HostLookup::~HostLookup() = default;

std::shared_ptr<HostLookup::Lookup> HostLookup::lookupFor(const QString& host) {
    if (latest_ && latest_->host == host && !latest_->expired(resultLifetime_))
        return latest_;
    latest_ = std::make_shared<Lookup>(host);
    // The thread owns copies of the state pointer and the resolver, so it can outlive the
    // HostLookup.
    std::thread([lookup = latest_, resolver = resolver_] { lookup->run(resolver); }).detach();
    return latest_;
}

HostLookupResult HostLookup::resolve(const QString& host, std::chrono::milliseconds wait) {
    const std::shared_ptr<Lookup> lookup = lookupFor(host);
    std::unique_lock lock(lookup->mutex);
    if (!lookup->finished.wait_for(lock, wait, [&] { return lookup->done; }))
        return {LookupOutcome::Unfinished, {}};
    // A null answer is kept for the lifetime too, so a retry within it fails without a new lookup.
    if (lookup->result.isNull())
        return {LookupOutcome::Unknown, {}};
    return {LookupOutcome::Found, lookup->result};
}
