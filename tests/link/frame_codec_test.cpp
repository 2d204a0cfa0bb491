/*
 * Pins down the wire format of a request frame and how forgiving the reply decoder is.
 * encodeFrameBody turns UTF-8 into Base64 with line breaks, encodeFrame adds "#" and CR LF to it,
 * and encodeRequest gives the same frame without that last CR LF. decodeReply goes the other way
 * and takes a body whose "#" is already cut off.
 */
#include <gtest/gtest.h>

#include <QList>

#include "link/frame_codec.h"
#include "link/server_link.h"

namespace {

// The six bytes of "<data>" become the eight characters PGRhdGE+, then come CR LF, "#" and CR LF:
// 8 + 2 + 1 + 2 = 13.
TEST(RequestFrame, DataRequestIsTheThirteenKnownBytes) {
    const QByteArray expected = QByteArray::fromHex("504752686447452b0d0a230d0a");
    EXPECT_EQ(encodeFrame(ServerMessages::data.toUtf8()), expected);
}

TEST(RequestFrame, ConnectAndDisconnectFramesHaveTheirLengthsAndLineBreaks) {
    const QByteArray connect = encodeFrame(ServerMessages::connect.toUtf8());
    // 96 Base64 characters, 12 line breaks of two bytes and the "#" make 121. The 96 characters
    // are 12 pairs of groups, but the last group is padded, and a padded group gets no break after
    // it, so the body has 11.
    EXPECT_EQ(connect.size(), 121);
    EXPECT_EQ(connect.count("\r\n"), 12); // 11 inside the body, 1 after "#"
    EXPECT_TRUE(connect.endsWith("==#\r\n"));

    const QByteArray disconnect = encodeFrame(ServerMessages::disconnect.toUtf8());
    EXPECT_EQ(disconnect.size(), 87);
    EXPECT_EQ(disconnect.count("\r\n"), 9);
    EXPECT_TRUE(disconnect.endsWith("=#\r\n"));
}

TEST(RequestFrame, WhatTheClientWritesIsTheFrameWithoutItsLineEnd) {
    for (const QString& message :
         {ServerMessages::connect, ServerMessages::data, ServerMessages::disconnect}) {
        EXPECT_EQ(encodeRequest(message) + "\r\n", encodeFrame(message.toUtf8()));
    }
}

TEST(RequestFrame, EveryLineOfTheBodyHoldsTwoGroups) {
    const QByteArray body = encodeFrameBody(ServerMessages::connect.toUtf8());
    const QList<QByteArray> lines = body.split('\n');
    // The last piece is left out, as it is whatever follows the final break and has no CR.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        EXPECT_EQ(lines[i], lines[i].left(8) + "\r") << "line " << i;
    EXPECT_EQ(QByteArray::fromBase64(QByteArray(body).replace("\r\n", "")),
              ServerMessages::connect.toUtf8());
}

// A break follows each second full group of three bytes, even at the very end, so six bytes end
// with CR LF while three or seven do not.
TEST(RequestFrame, ABodyOfWholePairsEndsWithALineBreak) {
    EXPECT_EQ(encodeFrameBody("abcdef"), "YWJjZGVm\r\n");
    EXPECT_EQ(encodeFrameBody("abc"), "YWJj");
    EXPECT_EQ(encodeFrameBody("abcdefg"), "YWJjZGVm\r\nZw==");
    EXPECT_EQ(encodeFrameBody(""), "");
}

struct LenientCase {
    const char* name;
    QByteArray body;
    QString text;
};

TEST(ReplyDecoding, TableOfBodies) {
    const QString sample = QStringLiteral("<dsTV>Müller</dsTV>");
    // 20 bytes give 28 characters, so the cuts at 5 and 12 in the table fall inside and between
    // groups.
    const QByteArray plain = sample.toUtf8().toBase64();
    const LenientCase cases[] = {
        {"unbroken body", plain, sample},
        {"CR LF every 8", encodeFrameBody(sample.toUtf8()), sample},
        {"LF and blanks between lines",
         plain.left(5) + "\n  " + plain.mid(5, 7) + " \n" + plain.mid(12), sample},
        {"bytes above 0x7F are skipped", plain.left(4) + "\x80\xff" + plain.mid(4), sample},
        {"leading CR LF left from the previous reply", "\r\n" + plain, sample},
        {"'=' does not end decoding", "YWJj=YWJj", QStringLiteral("abcabc")},
        {"'=' is skipped, not a group boundary", "YQ==YQ==", QString::fromLatin1("a\x06\x10")},
        {"two leftover characters give one byte", "YWJjYQ", QStringLiteral("abca")},
        {"three leftover characters give two bytes", "YWJjYWI", QStringLiteral("abcab")},
        {"a single leftover character gives nothing", "YWJjY", QStringLiteral("abc")},
        {"empty body", "", QString()},
        {"blanks only", "   \r\n ", QString()},
    };
    for (const LenientCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeReply(c.body), c.text);
    }
}

TEST(ReplyDecoding, InvalidUtf8IsAnError) {
    // 0xC3 opens a two-byte sequence that 0x28 cannot continue; 0xFF occurs nowhere in UTF-8.
    EXPECT_THROW(decodeReply(QByteArray("\xc3\x28").toBase64()), ReplyDecodingError);
    EXPECT_THROW(decodeReply(QByteArray("ab\xff").toBase64()), ReplyDecodingError);
}

TEST(ReplyDecoding, EncodeThenDecodeGivesTheMessageBack) {
    for (const QString& message : {ServerMessages::connect, ServerMessages::data,
                                   ServerMessages::disconnect, QStringLiteral("Größe ß € 日本")}) {
        // The request ends in "#", which is chopped off because the decoder is given only the
        // body.
        EXPECT_EQ(decodeReply(encodeRequest(message).chopped(1)), message);
    }
}

} // namespace
