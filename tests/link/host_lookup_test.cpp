/*
 * Checks that a host lookup may outlast the caller's wait without being lost or started twice, and
 * that its result is kept only for a set time. HeldResolver blocks the lookup until the test
 * answers, so the test decides when a lookup is unfinished, and its mutex guards the answer, the
 * flag and the count between threads.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "link/host_lookup.h"

namespace {

using namespace std::chrono_literals;

// A resolver that answers only when the test lets it, as a silent name server would, and
// counts how often it was asked.
class HeldResolver {
public:
    ~HeldResolver() { answer({}); }

    QHostAddress resolve() {
        std::unique_lock lock(mutex_);
        ++calls_;
        // The condition is checked under the lock, so an answer given before the wait is not
        // missed. The flag stays set, so later lookups return at once with the same address.
        answered_.wait(lock, [this] { return released_; });
        return answer_;
    }
    void answer(const QHostAddress& address) {
        {
            std::lock_guard lock(mutex_);
            answer_ = address;
            released_ = true;
        }
        answered_.notify_all();
    }
    int calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }

private:
    std::mutex mutex_;
    std::condition_variable answered_;
    QHostAddress answer_;
    bool released_ = false;
    int calls_ = 0;
};

const QString stats = QStringLiteral("statistik.halle.test");

TEST(HostLookup, ALookupThatOutlastsTheWaitGoesOnAndServesTheNextAttempts) {
    const auto resolver = std::make_shared<HeldResolver>();
    // The first argument is how long a result is kept; an hour outlasts the test. The lambda holds
    // its own shared pointer, so the resolver lives as long as the function that uses it.
    HostLookup lookup(1h, [resolver](const QString&) { return resolver->resolve(); });

    EXPECT_EQ(lookup.resolve(stats, 20ms).outcome, LookupOutcome::Unfinished);
    EXPECT_EQ(lookup.resolve(stats, 20ms).outcome, LookupOutcome::Unfinished);
    resolver->answer(QHostAddress(QStringLiteral("10.1.2.3")));
    const HostLookupResult found = lookup.resolve(stats, 10s);
    EXPECT_EQ(found.outcome, LookupOutcome::Found);
    EXPECT_EQ(found.address, QHostAddress(QStringLiteral("10.1.2.3")));
    EXPECT_EQ(lookup.resolve(stats, 0ms).address, found.address) << "served without waiting";
    EXPECT_EQ(resolver->calls(), 1) << "one lookup served every attempt";

    EXPECT_EQ(lookup.resolve(QStringLiteral("anzeige.halle.test"), 10s).outcome,
              LookupOutcome::Found);
    EXPECT_EQ(resolver->calls(), 2) << "another name is looked up on its own";
}

TEST(HostLookup, AResultIsLookedUpAfreshOnceItsShortLifeIsOver) {
    int calls = 0;
    // With a life of 0 ms the first result is stale by the second call, after the short sleep. The
    // null address of that second answer is reported as Unknown.
    HostLookup lookup(0ms, [&calls](const QString&) {
        return ++calls == 1 ? QHostAddress(QStringLiteral("10.1.2.3")) : QHostAddress();
    });
    EXPECT_EQ(lookup.resolve(stats, 10s).outcome, LookupOutcome::Found);
    std::this_thread::sleep_for(5ms);
    EXPECT_EQ(lookup.resolve(stats, 10s).outcome, LookupOutcome::Unknown)
        << "a changed answer is seen";
    EXPECT_EQ(calls, 2);
}

} // namespace
