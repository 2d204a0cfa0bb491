/*
 * Checks the two sources of the feed's address and port against tables of values. They differ in
 * strictness: a bad "--feed" value makes readCommandLine throw UsageError, while a bad port in the
 * settings file falls back to the default settings without an error. answerCommandLine reports
 * through a StartRequest, where an exit code takes the place of the exception.
 */
#include <gtest/gtest.h>

#include "app/command_line.h"
#include "common/program_options.h"
#include "settings/feed_settings.h"
#include "settings/ini_file.h"
#include "support/temp_ini.h"

// Where the feed listens: "--feed" on the command line and "[feed]" in the settings file.

namespace {

// A port alone gets the loopback address. Brackets part an IPv6 address from its port and are
// dropped: "[::1]:8082" gives "::1" and 8082. A host name stays as written.
TEST(FeedOption, ReadsAPortOrAnAddressWithAPort) {
    const struct {
        const char* value;
        QString address;
        quint16 port;
    } cases[] = {
        {"8080", QStringLiteral("127.0.0.1"), 8080},
        {"0.0.0.0:8081", QStringLiteral("0.0.0.0"), 8081},
        {"192.168.1.20:80", QStringLiteral("192.168.1.20"), 80},
        {"[::1]:8082", QStringLiteral("::1"), 8082},
        {"localhost:65535", QStringLiteral("localhost"), 65535},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.value);
        const ConnectorCommandLine commandLine =
            readCommandLine({QStringLiteral("--feed"), QString::fromLatin1(test.value)});
        ASSERT_TRUE(commandLine.feed.has_value());
        EXPECT_EQ(commandLine.feed->address, test.address);
        EXPECT_EQ(commandLine.feed->port, test.port);
    }
    EXPECT_FALSE(readCommandLine({}).feed.has_value()) << "without it the settings decide";
}

// 0 and 65536 are the nearest values outside the range 1 to 65535. An empty address before the
// colon is refused as well, with or without brackets.
TEST(FeedOption, RefusesWhatIsNoPort) {
    for (const char* value :
         {"0", "65536", "http", "-1", ":8080", "127.0.0.1:", "1.2.3.4:0", "[]:8080"}) {
        SCOPED_TRACE(value);
        EXPECT_THROW(readCommandLine({QStringLiteral("--feed"), QString::fromLatin1(value)}),
                     UsageError);
    }
    const StartRequest request = answerCommandLine({QStringLiteral("--feed")});
    EXPECT_EQ(request.exitCode, 2) << "a missing value";
}

TEST(FeedOption, ReachesTheStart) {
    const StartRequest request = answerCommandLine({QStringLiteral("--feed=127.0.0.1:9000")});
    EXPECT_FALSE(request.exitCode.has_value());
    ASSERT_TRUE(request.feed.has_value());
    EXPECT_EQ(*request.feed, (FeedSettings{QStringLiteral("127.0.0.1"), 9000}));
}

// Port 0 is accepted here and means off, and the address beside it is still kept. Port 70000
// yields the plain defaults, unknown keys such as colour are ignored, and an empty address counts
// as none.
TEST(FeedSettingsSection, IsReadWithItsDefaults) {
    const struct {
        const char* text;
        FeedSettings settings;
    } cases[] = {
        {"", {}},
        {"[feed]\nport=8080\n", {QStringLiteral("127.0.0.1"), 8080}},
        {"[feed]\nport=8080\naddress=0.0.0.0\ncolour=blue\n", {QStringLiteral("0.0.0.0"), 8080}},
        {"[feed]\nport=0\naddress=0.0.0.0\n", {QStringLiteral("0.0.0.0"), 0}},
        {"[feed]\nport=70000\n", {}},
        {"[feed]\nport=-5\n", {}},
        {"[feed]\nport=acht\n", {}},
        {"[feed]\nport=8080\naddress=\n", {QStringLiteral("127.0.0.1"), 8080}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.text);
        TempIni ini;
        ini.write(test.text);
        const FeedSettings settings = readFeedSettings(IniFile(ini.path()));
        EXPECT_EQ(settings, test.settings);
        EXPECT_EQ(settings.on(), test.settings.port != 0);
    }
}

} // namespace
