#include "fake_stats_server.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

#include "link/frame_codec.h"

namespace {

// False once the connection is gone.
bool sendAll(int fd, const QByteArray& bytes) {
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

} // namespace

FakeStatsServer::FakeStatsServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 8) != 0)
        throw std::runtime_error("fake server: cannot listen on 127.0.0.1");
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    if (::pipe(wakeup_) != 0)
        throw std::runtime_error("fake server: no pipe");
    thread_ = std::thread([this] { run(); });
}

FakeStatsServer::~FakeStatsServer() {
    stop_ = true;
    const char byte = 0;
    [[maybe_unused]] auto ignored = ::write(wakeup_[1], &byte, 1);
    thread_.join();
    ::close(listener_);
    ::close(wakeup_[0]);
    ::close(wakeup_[1]);
}

QByteArray FakeStatsServer::Frame(const QString& text) {
    return EncodeFrameBody(text.toUtf8()) + "#\r\n";
}

void FakeStatsServer::setScript(Script script) {
    std::lock_guard lock(mutex_);
    script_ = std::move(script);
}

void FakeStatsServer::setDocument(const QString& document) {
    std::lock_guard lock(mutex_);
    document_ = document;
}

void FakeStatsServer::setCloseOnAccept(bool close) {
    closeOnAccept_ = close;
}

void FakeStatsServer::setFlood(const QByteArray& bytes) {
    std::lock_guard lock(mutex_);
    flood_ = bytes;
}

void FakeStatsServer::dropConnection() {
    drop_ = true;
    const char byte = 0;
    [[maybe_unused]] auto ignored = ::write(wakeup_[1], &byte, 1);
}

QStringList FakeStatsServer::messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
}

QByteArray FakeStatsServer::rawReceived() const {
    std::lock_guard lock(mutex_);
    return raw_;
}

int FakeStatsServer::connectionCount() const {
    std::lock_guard lock(mutex_);
    return connections_;
}

bool FakeStatsServer::waitForMessages(int count, int timeoutMs) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return messages_.size() >= count; });
}

bool FakeStatsServer::waitForConnections(int count, int timeoutMs) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return connections_ >= count; });
}

FakeReply FakeStatsServer::answer(const QString& message, int index) {
    Script script;
    QString document;
    {
        std::lock_guard lock(mutex_);
        script = script_;
        document = document_;
    }
    if (script)
        return script(message, index);
    if (message.startsWith(QStringLiteral("<data>")))
        return {Frame(document)};
    return {Frame(QStringLiteral("<ok/>"))};
}

void FakeStatsServer::run() {
    while (!stop_) {
        pollfd fds[2] = {{listener_, POLLIN, 0}, {wakeup_[0], POLLIN, 0}};
        if (::poll(fds, 2, 200) <= 0)
            continue;
        if (fds[1].revents & POLLIN) {
            char drain[16];
            [[maybe_unused]] auto ignored = ::read(wakeup_[0], drain, sizeof drain);
            continue; // a drop asked for now applies to the next connection
        }
        const int client = ::accept(listener_, nullptr, nullptr);
        if (client < 0)
            continue;
        {
            std::lock_guard lock(mutex_);
            ++connections_;
        }
        changed_.notify_all();
        if (closeOnAccept_) {
            ::close(client);
            continue;
        }
        serve(client);
        ::close(client);
    }
}

void FakeStatsServer::serve(int client) {
    QByteArray pending;
    QByteArray floodBytes;
    {
        std::lock_guard lock(mutex_);
        floodBytes = flood_;
    }
    const int messagesBefore = static_cast<int>(messages().size());
    qsizetype floodSent = 0;
    while (!stop_) {
        if (drop_.exchange(false))
            return;
        // A flood starts once the connect message has had its answer.
        const bool flooding = !floodBytes.isEmpty() && messages().size() > messagesBefore;
        pollfd fds[3] = {{client, static_cast<short>(POLLIN | (flooding ? POLLOUT : 0)), 0},
                         {wakeup_[0], POLLIN, 0},
                         {listener_, POLLIN, 0}};
        if (::poll(fds, 3, 200) <= 0)
            continue;
        if (fds[1].revents & POLLIN) {
            char drain[16];
            [[maybe_unused]] auto ignored = ::read(wakeup_[0], drain, sizeof drain);
            if (drop_.exchange(false) || stop_)
                return;
            continue;
        }
        if (fds[2].revents & POLLIN)
            return; // a new connection takes over
        if ((fds[0].revents & POLLOUT) && !flood(client, floodBytes, floodSent))
            return;
        if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) &&
            !takeRequests(client, pending, !flooding))
            return;
    }
}

bool FakeStatsServer::flood(int client, const QByteArray& bytes, qsizetype& sent) {
    const ssize_t n =
        ::send(client, bytes.constData() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK;
    sent = (sent + n) % bytes.size();
    return true;
}

// Reads what the client sent and answers every whole message (only records it while
// flooding); false once the connection is gone or to be closed.
bool FakeStatsServer::takeRequests(int client, QByteArray& pending, bool answering) {
    char buffer[4096];
    const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
    if (n <= 0)
        return false; // the connector closed
    pending.append(buffer, n);
    {
        std::lock_guard lock(mutex_);
        raw_.append(buffer, n);
    }
    qsizetype hash;
    while ((hash = pending.indexOf('#')) >= 0) {
        const QString message = DecodeReply(pending.left(hash));
        pending.remove(0, hash + 1);
        int index;
        {
            std::lock_guard lock(mutex_);
            messages_ << message;
            index = static_cast<int>(messages_.size()) - 1;
        }
        changed_.notify_all();
        if (answering && !sendReply(client, answer(message, index)))
            return false;
    }
    return true;
}

bool FakeStatsServer::sendReply(int client, const FakeReply& reply) {
    if (reply.delayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(reply.delayMs));
    if (reply.chunkSize <= 0)
        return sendAll(client, reply.bytes) && !reply.closeAfter;
    for (qsizetype at = 0; at < reply.bytes.size(); at += reply.chunkSize) {
        if (at > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(reply.chunkDelayMs));
        if (stop_ || drop_.exchange(false) ||
            !sendAll(client, reply.bytes.mid(at, reply.chunkSize)))
            return false;
    }
    return !reply.closeAfter;
}
