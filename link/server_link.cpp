#include "link/server_link.h"

#include "link/frame_codec.h"
#include "link/tcp_client.h"

QString ExchangeMessage(TcpClient& client, const QString& message) {
    client.WriteLn(EncodeRequest(message));
    return DecodeReply(client.ReadLn());
}

void CloseLink(TcpClient& client) {
    ExchangeMessage(client, ServerMessages::Disconnect);
    client.ClearInput();
    client.CloseGracefully();
    client.Disconnect();
}
