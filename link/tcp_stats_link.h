#pragma once

#include "link/stats_link.h"
#include "link/tcp_client.h"

/// The link over the blocking TCP client: the program's own.
class TcpStatsLink : public StatsLink {
public:
    TcpStatsLink();

    void Connect(const LinkAddress& address) override;
    bool Connected() override;
    QString ExchangeMessage(const QString& message) override;
    void CloseLink() override;
    void dropLink() override;
    qint64 maxLineLength() const override;
    void setMaxLineLength(qint64 limit) override;

    /// Bytes received and not yet read (for tests and diagnostics).
    qint64 bufferedBytes() const;

private:
    TcpClient client_;
};
