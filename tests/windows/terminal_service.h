#pragma once

#include <map>
#include <memory>

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTcpServer>

#include "tools/boardview/board_pseudo_terminal.h"

class QTcpSocket;

/// The Linux side of the Windows tests' COM ports (tests/support/remote_terminal.h): a
/// pseudo-terminal behind a link per port, in the folder given, and a service on loopback
/// that reads, writes, stalls and renews them on request. Answers in the thread's event loop.
class TerminalService {
public:
    explicit TerminalService(const QString& linkFolder);
    ~TerminalService();

    /// Where wine's port leads: the link that the service points at the port's terminal.
    QString linkPath(const QString& comPort) const;
    /// "127.0.0.1:PORT", for RemoteTerminal::serviceVariable.
    QString address() const;

private:
    void serve(QTcpSocket* client);
    QByteArray answer(const QList<QByteArray>& words, const QByteArray& payload);

    QDir links_;
    QTcpServer server_;
    std::map<QString, std::unique_ptr<BoardPseudoTerminal>> terminals_;
};
