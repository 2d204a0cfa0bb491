#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include <openssl/crypto.h>

#include "feed/game_feed.h"

// Qt's HTTP server sets up the TLS library as it is made. Were that first done on the feed's
// thread, the library would keep state for that thread that it frees only after the thread
// has told it ended, beside a program that may be ending: the feed leaves the set-up to the
// thread that makes it. Seen through the TLS library's own allocator, which must be taken
// over before the library's first allocation (each test of the suite runs in a process of
// its own).

namespace {

std::mutex allocationsMutex;
std::vector<std::thread::id> allocatingThreads;

void* countedMalloc(size_t size, const char* /*file*/, int /*line*/) {
    {
        const std::lock_guard lock(allocationsMutex);
        allocatingThreads.push_back(std::this_thread::get_id());
    }
    return std::malloc(size);
}

void* countedRealloc(void* memory, size_t size, const char* /*file*/, int /*line*/) {
    {
        const std::lock_guard lock(allocationsMutex);
        allocatingThreads.push_back(std::this_thread::get_id());
    }
    return std::realloc(memory, size);
}

void plainFree(void* memory, const char* /*file*/, int /*line*/) {
    std::free(memory);
}

TEST(GameFeedThread, LeavesTheTlsLibrarysSetUpToTheThreadThatMakesIt) {
    if (CRYPTO_set_mem_functions(countedMalloc, countedRealloc, plainFree) == 0)
        GTEST_SKIP() << "the TLS library allocated before this test: run it on its own";
    {
        GameFeed feed;
        feed.start(QStringLiteral("127.0.0.1"), 0);
        ASSERT_NE(feed.port(), 0);
    }
    const std::lock_guard lock(allocationsMutex);
    ASSERT_FALSE(allocatingThreads.empty()) << "the server set up TLS on no thread at all";
    int elsewhere = 0;
    for (const std::thread::id thread : allocatingThreads)
        elsewhere += thread != std::this_thread::get_id() ? 1 : 0;
    EXPECT_EQ(elsewhere, 0) << "allocations of the TLS library on another thread, of "
                            << allocatingThreads.size();
}

} // namespace
