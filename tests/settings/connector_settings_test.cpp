/*
 * Checks that connector settings survive the way from a struct to an INI file and back. Reading
 * takes an IniFile and a set of defaults, which fill in for keys that are missing or not numeric
 * where a number is needed. Writing puts every setting under its key and leaves foreign lines
 * alone. Older files kept the auto-connect flag under "interval", so the presence of the
 * "autoconnect" key decides how "interval" is read.
 */
#include "settings/connector_settings.h"

#include <functional>

#include <gtest/gtest.h>

#include "settings/ini_file.h"
#include "support/temp_ini.h"

namespace {

// What the lists held at start: the defaults of "com" and "interval".
ConnectorSettings startDefaults() {
    // The struct's own default for com is -1, as the test of a new file shows. Using 0 here makes
    // it visible that a missing key takes the default handed in and not the struct's.
    ConnectorSettings defaults;
    defaults.com = 0;
    defaults.interval = 0;
    return defaults;
}

// Builds an expected result from the start defaults plus the differences a case names, so each
// case also checks that all other fields kept their defaults.
ConnectorSettings changed(const std::function<void(ConnectorSettings&)>& change) {
    ConnectorSettings settings = startDefaults();
    change(settings);
    return settings;
}

} // namespace

TEST(ConnectorSettings, ReadsEachKeyOrItsDefault) {
    struct Case {
        const char* what;
        QByteArray file;
        ConnectorSettings expected;
    };
    // With "interval=1" alone, the 1 becomes auto-connect and the interval stays at its default of
    // 0. Once an "autoconnect" key exists, even an empty one, "interval=2" is a real interval and
    // the flag falls back to its default.
    const Case cases[] = {
        {"no file", {}, startDefaults()},
        {"hub present and empty", "[connections]\nhub=\n", changed([](auto& e) { e.hub.clear(); })},
        {"names in other letter case", "[CONNECTIONS]\nHub=server\nPORT='4321'\n[Dialog]\nX=7\n",
         changed([](auto& e) {
             e.hub = QStringLiteral("server");
             // The single quotes around 4321 belong to the file format and are not part of the
             // value.
             e.port = QStringLiteral("4321");
             e.x = 7;
         })},
        {"hex and broken numbers", "[dialog]\nx=0x20\ny=12abc\n",
         changed([](auto& e) { e.x = 32; })},
        {"indexes and styles out of range are kept",
         "[connections]\ncom=7\ninterval=-3\nautoconnect=0\n[settings]\nnames=12\n",
         changed([](auto& e) {
             // Reading does no range check, so callers can receive an index such as 7 or -3 that
             // fits no list entry.
             e.com = 7;
             e.interval = -3;
             e.names = 12;
         })},
        {"interval and auto-connect under keys of their own",
         "[connections]\ninterval=2\nxml=1\nautoconnect=1\n", changed([](auto& e) {
             e.interval = 2;
             e.xml = true;
             e.autoConnect = true;
         })},
        {"an older file keeps auto-connect under interval", "[connections]\ninterval=1\n",
         changed([](auto& e) { e.autoConnect = true; })},
        {"an older file with auto-connect off", "[connections]\ninterval=0\n", startDefaults()},
        {"an auto-connect key without a number", "[connections]\ninterval=2\nautoconnect=\n",
         changed([](auto& e) { e.interval = 2; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempIni ini;
        // A null array stands for a file that does not exist, so nothing is written for that case.
        if (!c.file.isNull())
            ini.write(c.file);
        EXPECT_EQ(readConnectorSettings(IniFile(ini.path()), startDefaults()), c.expected);
    }
}

TEST(ConnectorSettings, WritesANewFileInTheOrderOfTheKeys) {
    TempIni ini;
    IniFile file(ini.path());
    writeConnectorSettings(file, ConnectorSettings{});
    EXPECT_EQ(ini.read(), "[connections]\n"
                          "hub=localhost\n"
                          "port=1234\n"
                          "com=-1\n"
                          "interval=0\n"
                          "xml=0\n"
                          "autoconnect=0\n"
                          "\n"
                          "[settings]\n"
                          "names=0\n"
                          "\n"
                          "[dialog]\n"
                          "x=100\n"
                          "y=100\n");
}

TEST(ConnectorSettings, ReadsBackEveryValueItWrote) {
    // Picks values that are easily lost: an empty port that must not turn into the default, a
    // non-ASCII host, negative numbers and the largest 32-bit integer.
    const ConnectorSettings written{
        .hub = QStringLiteral("stats.halle-süd"),
        .port = QString(),
        .com = 7,
        .interval = 2,
        .xml = true,
        .autoConnect = true,
        .names = -4,
        .x = -1920,
        .y = 2147483647,
    };
    TempIni ini;
    IniFile file(ini.path());
    writeConnectorSettings(file, written);
    EXPECT_EQ(readConnectorSettings(file, startDefaults()), written);
}

TEST(ConnectorSettings, GivesAnOlderFileItsOwnIntervalKeyAndKeepsItsOtherLines) {
    TempIni ini;
    ini.write("[Connections]\r\nhub=old\r\ninterval=1\r\n; mine\r\n[extra]\r\nkeep=me\r\n");
    IniFile file(ini.path());
    ConnectorSettings settings = readConnectorSettings(file, startDefaults());
    ASSERT_TRUE(settings.autoConnect);
    // The file's 1 was read as auto-connect, so the interval is still 0 here. Writing must now
    // store both, as interval=2 and autoconnect=1.
    settings.interval = 2;
    writeConnectorSettings(file, settings);

    const QByteArray text = ini.read();
    // Existing keys change in place and missing ones follow the section's last key, ahead of the
    // "; mine" comment. Only the start is compared, because the sections the file lacks are added
    // after this text.
    EXPECT_TRUE(text.startsWith("[Connections]\r\nhub=old\r\ninterval=2\r\nport=1234\r\ncom=0\r\n"
                                "xml=0\r\nautoconnect=1\r\n; mine\r\n[extra]\r\nkeep=me\r\n"))
        << text.toStdString();
    EXPECT_EQ(readConnectorSettings(file, startDefaults()), settings);
}
