/*
 * Turns requests that arrive over TCP into operations on pseudo-terminals, each kept under the
 * port name the client sent. The constructor starts listening, serve() cuts a client's byte stream
 * into requests, and answer() carries each one out and returns the bytes to send back. A port
 * needs a "plug" before its other verbs have any effect, because that creates the terminal they
 * look up.
 */
#include "terminal_service.h"

#include <QFile>
#include <QTcpSocket>

#include <termios.h>
#include <unistd.h>

#include "support/terminal_stall.h"

namespace {

/// The settings a serial port opener left on the terminal, as "9600 8N1, no flow control".
QByteArray describe(const termios& settings) {
    const bool at9600 = cfgetospeed(&settings) == B9600;
    const bool eightBits = (settings.c_cflag & CSIZE) == CS8;
    // PARODD only counts while PARENB is set, so the enable bit is tested first.
    const char parity = !(settings.c_cflag & PARENB)  ? 'N'
                        : (settings.c_cflag & PARODD) ? 'O'
                                                      : 'E';
    QByteArray text = (at9600 ? "9600 " : "other speed ") + QByteArray(eightBits ? "8" : "?") +
                      parity + ((settings.c_cflag & CSTOPB) ? "2" : "1");
    if (settings.c_cflag & CRTSCTS)
        text += ", RTS/CTS";
    else if (settings.c_iflag & (IXON | IXOFF))
        text += ", XON/XOFF";
    else
        text += ", no flow control";
    return text;
}

} // namespace

TerminalService::TerminalService(const QString& linkFolder) : links_(linkFolder) {
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
        while (QTcpSocket* client = server_.nextPendingConnection())
            serve(client);
    });
    // Port 0 lets the system pick a free port, which address() then reads back from the server.
    server_.listen(QHostAddress::LocalHost, 0);
}

TerminalService::~TerminalService() = default;

QString TerminalService::linkPath(const QString& comPort) const {
    return links_.filePath(comPort.toLower());
}

QString TerminalService::address() const {
    return QStringLiteral("127.0.0.1:%1").arg(server_.serverPort());
}

// A request is a line "VERB [ARGUMENTS...] PORT LENGTH" and LENGTH bytes; the answer is a
// line with its length and the bytes.
void TerminalService::serve(QTcpSocket* client) {
    QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    QObject::connect(client, &QTcpSocket::readyRead, client, [this, client] {
        while (client->canReadLine()) {
            // Peeking leaves an incomplete request in the socket's buffer, so the next readyRead
            // parses it again from its first byte. "write COM1 5" has its newline at index 12 and
            // so waits for 12 + 1 + 5 = 18 bytes.
            const QByteArray line = client->peek(client->bytesAvailable());
            const qsizetype end = line.indexOf('\n');
            const QList<QByteArray> words = line.left(end).trimmed().split(' ');
            // A line of fewer than three words counts as having no payload; it is consumed and
            // gets the empty answer, "0\n".
            const qsizetype length = words.size() >= 3 ? words.last().toLongLong() : 0;
            if (client->bytesAvailable() < end + 1 + length)
                return;
            client->read(end + 1);
            const QByteArray payload = client->read(length);
            const QByteArray reply = answer(words, payload);
            client->write(QByteArray::number(reply.size()) + '\n' + reply);
        }
    });
}

QByteArray TerminalService::answer(const QList<QByteArray>& words, const QByteArray& payload) {
    if (words.size() < 3)
        return {};
    const QByteArray& verb = words.first();
    const QString port = QString::fromLatin1(words[words.size() - 2]);
    const QString link = linkPath(port);
    if (verb == "plug") {
        // The old link has to go first, since QFile::link() does not overwrite an existing name.
        QFile::remove(link);
        // Plugging a port again destroys its previous terminal.
        terminals_[port] = std::make_unique<BoardPseudoTerminal>();
        QFile::link(terminals_[port]->devicePath(), link);
        return {};
    }
    // count() comes first because operator[] would insert an empty entry for an unknown port.
    BoardPseudoTerminal* terminal = terminals_.count(port) ? terminals_[port].get() : nullptr;
    if (!terminal)
        return {};
    if (verb == "read" && words.size() == 6) {
        const qsizetype count = words[1].toLongLong();
        const int quietMs = words[2].toInt();
        const int limitMs = words[3].toInt();
        // A positive count takes precedence over the quiet time.
        if (count > 0)
            return terminal->readBytes(count, limitMs);
        return quietMs > 0 ? terminal->readUntilQuiet(quietMs, limitMs) : terminal->readAvailable();
    }
    if (verb == "write") {
        // The reply is write()'s result as text: "5" for five bytes taken, "-1" on failure.
        return QByteArray::number(::write(terminal->masterDescriptor(), payload.constData(),
                                          static_cast<std::size_t>(payload.size())));
    }
    if (verb == "stall") {
        stallTerminal(terminal->devicePath());
        return {};
    }
    if (verb == "settings")
        return describe(terminal->lineSettings());
    return {};
}
