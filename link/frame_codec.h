#pragma once

#include <stdexcept>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

/// The decoded reply bytes are not valid UTF-8.
class ReplyDecodingError : public std::runtime_error {
public:
    ReplyDecodingError();
};

/// Base64 of the bytes with CR LF after every second complete four-character group.
QByteArray encodeFrameBody(QByteArrayView bytes);

/// The request as it is handed to WriteLn: the Base64 body of the UTF-8 message and "#".
QByteArray encodeRequest(const QString& message);

/// A whole frame on the wire, as both sides send it: the Base64 body of the bytes, "#" and
/// CR LF.
QByteArray encodeFrame(QByteArrayView bytes);

/// Lenient Base64: every byte outside the alphabet is skipped, "=" does not stop decoding.
QByteArray decodeBase64Lenient(const QByteArray& body);

/// The reply bytes before "#" as text; throws ReplyDecodingError on invalid UTF-8.
QString decodeReply(const QByteArray& body);
