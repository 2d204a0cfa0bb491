/*
 * Works a terminal held by another process through requests over one TCP connection. The reading,
 * writing and stalling methods all go through ask, which blocks until the whole answer is in, so
 * requests follow one another strictly. The constructor connects and sends "plug" before anything
 * else.
 */
#include "support/remote_terminal.h"

#include <stdexcept>

#include <QUrl>

namespace {

// Each answer waits for the reading it asks for; this is its bound beyond that.
constexpr int answerMarginMs = 30000;

} // namespace

RemoteTerminal::RemoteTerminal(const QString& comPort) : comPort_(comPort) {
    // The scheme in front lets QUrl split the variable's "host:port" text.
    const QUrl service = QUrl(QStringLiteral("tcp://") + qEnvironmentVariable(serviceVariable));
    service_.connectToHost(service.host(), static_cast<quint16>(service.port()));
    if (!service_.waitForConnected(answerMarginMs))
        throw std::runtime_error("no terminal service at " +
                                 qEnvironmentVariable(serviceVariable).toStdString());
    ask("plug");
}

QByteArray RemoteTerminal::ask(const QByteArray& request, const QByteArray& payload) {
    // The payload size closes the header line: sending "abc" to COM5 gives "write COM5 3", a line
    // break, then "abc".
    service_.write(request + ' ' + comPort_.toLatin1() + ' ' + QByteArray::number(payload.size()) +
                   '\n' + payload);
    while (!service_.canReadLine())
        if (!service_.waitForReadyRead(answerMarginMs))
            throw std::runtime_error("the terminal service did not answer " +
                                     request.toStdString());
    const qsizetype size = service_.readLine().trimmed().toLongLong();
    QByteArray answer;
    while (answer.size() < size) {
        // Bytes that came along with the size line are already buffered, so waiting first could
        // time out with the answer at hand.
        if (service_.bytesAvailable() == 0 && !service_.waitForReadyRead(answerMarginMs))
            throw std::runtime_error("the terminal service's answer broke off");
        answer += service_.read(size - answer.size());
    }
    return answer;
}

QByteArray RemoteTerminal::readAvailable() {
    return ask("read 0 0 0");
}

QByteArray RemoteTerminal::readUntilQuiet(int quietMs, int limitMs) {
    return ask("read 0 " + QByteArray::number(quietMs) + ' ' + QByteArray::number(limitMs));
}

QByteArray RemoteTerminal::readBytes(qsizetype count, int limitMs) {
    // The numbers are count, quiet time and limit; a 0 leaves that condition out.
    return ask("read " + QByteArray::number(count) + " 0 " + QByteArray::number(limitMs));
}

qsizetype RemoteTerminal::sendToPort(const QByteArray& bytes) {
    return ask("write", bytes).toLongLong();
}

void RemoteTerminal::stall() {
    ask("stall");
}

QString RemoteTerminal::lineSettings() {
    return QString::fromLatin1(ask("settings"));
}
