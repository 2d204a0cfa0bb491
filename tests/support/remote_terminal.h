#pragma once

#include <QByteArray>
#include <QString>
#include <QTcpSocket>

/// A pseudo-terminal of the Linux side that a Windows test reaches as a COM port: wine maps
/// the port onto a link to the terminal, and a service of the Linux test that started the
/// Windows test under wine reads and writes the terminal's other end on request, over a
/// connection on loopback named by MONDREL_BOARD_SERVICE ("127.0.0.1:PORT").
class RemoteTerminal {
public:
    /// The environment variable that names the service.
    static constexpr const char* serviceVariable = "MONDREL_BOARD_SERVICE";

    /// A fresh terminal behind the port ("COM5"), nothing in its buffers.
    explicit RemoteTerminal(const QString& comPort);

    /// The port a program opens: "COM5".
    QString devicePath() const { return comPort_; }
    /// Everything that has arrived, without waiting.
    QByteArray readAvailable();
    /// Reads until nothing more arrives for quietMs (but at most limitMs in all).
    QByteArray readUntilQuiet(int quietMs, int limitMs);
    /// Reads until count bytes have arrived (but at most limitMs in all).
    QByteArray readBytes(qsizetype count, int limitMs);
    /// Sends bytes to the program, as the board would; how many the terminal took.
    qsizetype sendToPort(const QByteArray& bytes);
    /// Fills the terminal's buffer from the device side: the board reads nothing and the
    /// program's writes stall until the test reads.
    void stall();
    /// The line settings in force, as "9600 8N1, no flow control".
    QString lineSettings();

private:
    QByteArray ask(const QByteArray& request, const QByteArray& payload = {});

    QString comPort_;
    QTcpSocket service_;
};
