#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include <QHostAddress>
#include <QString>

/// What a lookup came to within the wait the caller allowed.
enum class LookupOutcome { Found, Unknown, Unfinished };

struct HostLookupResult {
    LookupOutcome outcome = LookupOutcome::Unknown;
    QHostAddress address; ///< the first IPv4 address, when found
};

/// Looks host names up on a thread of its own, so that a name server that does not answer
/// costs the caller no more than the wait it allows. A lookup that outlasts the wait goes on;
/// its result serves the next requests for the same name for a short time only, after which
/// the name is looked up afresh, so that a changed address is seen. No event loop is run.
class HostLookup {
public:
    /// Blocks until the name is resolved; a null address when it has no IPv4 address.
    using Resolver = std::function<QHostAddress(const QString& host)>;

    static constexpr std::chrono::milliseconds defaultResultLifetime{5000};

    /// The system's resolver unless another is handed in.
    explicit HostLookup(std::chrono::milliseconds resultLifetime = defaultResultLifetime,
                        Resolver resolver = {});
    ~HostLookup();
    HostLookup(const HostLookup&) = delete;
    HostLookup& operator=(const HostLookup&) = delete;

    /// Waits at most `wait` for the IPv4 address of the host name.
    HostLookupResult resolve(const QString& host, std::chrono::milliseconds wait);

private:
    struct Lookup;

    std::shared_ptr<Lookup> lookupFor(const QString& host);

    std::chrono::milliseconds resultLifetime_;
    Resolver resolver_;
    std::shared_ptr<Lookup> latest_;
};
