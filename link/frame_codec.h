#pragma once

#include <stdexcept>

#include <QByteArray>
#include <QString>

/// The decoded reply bytes are not valid UTF-8.
class ReplyDecodingError : public std::runtime_error {
public:
    ReplyDecodingError();
};

/// Base64 of the bytes with CR LF after every second complete four-character group.
QByteArray EncodeFrameBody(const QByteArray& bytes);

/// The request as it is handed to WriteLn: the Base64 body of the UTF-8 message and "#".
QByteArray EncodeRequest(const QString& message);

/// The whole request frame on the wire: EncodeRequest and CR LF.
QByteArray RequestFrame(const QString& message);

/// Lenient Base64: every byte outside the alphabet is skipped, "=" does not stop decoding.
QByteArray DecodeBase64Lenient(const QByteArray& body);

/// The reply bytes before "#" as text; throws ReplyDecodingError on invalid UTF-8.
QString DecodeReply(const QByteArray& body);
