/*
 * Each message is written and then one reply is read, the goodbye included.
 */
#include "link/server_link.h"

#include "link/frame_codec.h"
#include "link/tcp_client.h"

QString ExchangeMessage(TcpClient& client, const QString& message) {
    client.WriteLn(encodeRequest(message));
    return decodeReply(client.ReadLn());
}

void CloseLink(TcpClient& client) {
    ExchangeMessage(client, ServerMessages::disconnect);
    client.clearInput();
    // With this mark set, Disconnect() shuts the socket without raising OnDisconnected.
    client.CloseGracefully();
    client.Disconnect();
}
