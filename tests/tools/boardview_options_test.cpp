/*
 * Pins down which command lines the board viewer accepts and what they parse into. The input is a
 * capture, a network listener, a serial device or, except on Windows, a pseudo-terminal used when
 * nothing else is named. Options that belong to another kind of input, or values out of range,
 * must end in a usage error rather than being ignored. The Windows differences are chosen at
 * compile time, so one build checks only its own side.
 */
#include "tools/boardview/boardview_options.h"

#include <gtest/gtest.h>

#include "common/program_options.h"
#include "support/command_words.h"

namespace {} // namespace

TEST(BoardviewOptions, TakesACaptureWithItsSpeedAndMoment) {
    const BoardviewOptions options =
        parseBoardviewOptions(commandWords("--replay f.capture --speed 4 --at 20:41:00 --text"));
    EXPECT_EQ(options.replayPath, QStringLiteral("f.capture"));
    EXPECT_EQ(options.speed, 4);
    EXPECT_EQ(options.at, QTime(20, 41, 0));
    EXPECT_TRUE(options.text);
    // Without the options, speed falls back to 1 and the moment stays unset, which is distinct
    // from midnight.
    EXPECT_EQ(parseBoardviewOptions(commandWords("--replay f")).speed, 1) << "recorded pace";
    EXPECT_FALSE(parseBoardviewOptions(commandWords("--replay f")).at.has_value());
}

TEST(BoardviewOptions, RefusesCaptureOptionsThatDoNotFit) {
    // Moment and speed need a capture to apply to; 25:00:00 is no time of day, 20:41 lacks its
    // seconds, and speed 0 would never advance. A capture also excludes a device and a link, and
    // its path may not be empty.
    for (const char* line :
         {"--at 20:41:00", "--speed 2", "--replay f --at 25:00:00", "--replay f --at 20:41",
          "--replay f --speed 0", "--replay f --device /dev/ttyS0", "--replay f --link x",
          "--replay="}) {
        SCOPED_TRACE(line);
        EXPECT_THROW(parseBoardviewOptions(commandWords(line)), UsageError);
    }
}

TEST(BoardviewOptions, ListensAsANetworkBoardOnLoopbackUnlessRemoteIsAskedFor) {
    const BoardviewOptions loopback =
        parseBoardviewOptions(commandWords("--listen 127.0.0.1:4001 --text"));
    EXPECT_EQ(loopback.listenHost, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(loopback.listenPort, 4001);
    // Port 0 must pass as a valid value, because it asks the system to pick a port.
    EXPECT_EQ(parseBoardviewOptions(commandWords("--listen 127.0.0.1:0")).listenPort, 0)
        << "a free one";
    const BoardviewOptions remote =
        parseBoardviewOptions(commandWords("--listen 0.0.0.0:4001 --allow-remote"));
    EXPECT_EQ(remote.listenHost, QStringLiteral("0.0.0.0"));
    EXPECT_TRUE(remote.allowRemote);
#ifndef Q_OS_WIN
    // An empty command line is an error on Windows, so this check has to stay outside that build.
    EXPECT_TRUE(parseBoardviewOptions(commandWords("")).listenHost.isEmpty())
        << "a pseudo-terminal";
#endif
}

// Windows has no pseudo-terminal: the board reads a COM port, listens, or plays a capture.
TEST(BoardviewOptions, AsksForAnInputOnWindowsAndMakesAPseudoTerminalElsewhere) {
    for (const char* line :
         {"--device COM3", "--listen 127.0.0.1:4001", "--replay f", "--help", "--version"}) {
        SCOPED_TRACE(line);
        EXPECT_NO_THROW(parseBoardviewOptions(commandWords(line)));
    }
    EXPECT_TRUE(parseBoardviewOptions(commandWords("--version")).version);
#ifdef Q_OS_WIN
    // Neither text output nor a link names a source of bytes, so each still counts as no input.
    for (const char* line : {"", "--text", "--link C:/board"}) {
        SCOPED_TRACE(line);
        EXPECT_THROW(parseBoardviewOptions(commandWords(line)), UsageError);
    }
#else
    EXPECT_NO_THROW(parseBoardviewOptions(commandWords("--text --link /tmp/board")));
#endif
}

TEST(BoardviewOptions, RefusesListenOptionsThatDoNotFit) {
    // The first two are valid addresses beyond loopback and fail only for lack of --allow-remote.
    // The rest lack a port, exceed 65535, use a host name or an IPv6 address, allow remote access
    // without listening, or combine listening with another input.
    for (const char* line :
         {"--listen 10.0.0.5:4001", "--listen 0.0.0.0:4001", "--listen 127.0.0.1",
          "--listen 127.0.0.1:70000", "--listen anzeige:4001", "--listen [::1]:4001",
          "--allow-remote", "--listen 127.0.0.1:4001 --device /dev/ttyS0",
          "--listen 127.0.0.1:4001 --link x", "--listen 127.0.0.1:4001 --replay f"}) {
        SCOPED_TRACE(line);
        EXPECT_THROW(parseBoardviewOptions(commandWords(line)), UsageError);
    }
}
