#pragma once

#include <QString>

class TcpClient;

/// The three messages of the statistics server protocol, exactly as sent.
namespace ServerMessages {
inline const QString connect =
    QStringLiteral("<connect><id>Vendrapix KORWEN</id><tipo>TAVRIN_EXPORT</tipo></connect>");
inline const QString data = QStringLiteral("<data>");
inline const QString disconnect =
    QStringLiteral("<disconnect><id>Vendrapix KORWEN</id></disconnect>");
} // namespace ServerMessages

/// Sends one message and returns the decoded reply; the empty text when the read timed out.
QString ExchangeMessage(TcpClient& client, const QString& message);

/// The goodbye: disconnect message, discard input, mark closed, disconnect.
void CloseLink(TcpClient& client);
