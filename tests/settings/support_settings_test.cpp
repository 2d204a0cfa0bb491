/*
 * Checks that the capture switch in the [support] section is off unless a non-zero number turns it
 * on, and that saving the connector's own settings leaves that section untouched.
 */
#include "settings/support_settings.h"

#include <gtest/gtest.h>

#include "settings/connector_settings.h"
#include "settings/ini_file.h"
#include "support/temp_ini.h"

TEST(SupportSettings, CaptureIsOnOnlyWhenSupportSwitchedItOn) {
    // Section and key are matched without regard to case: [Support] with CAPTURE=2 turns capture
    // on.
    const struct {
        const char* what;
        QByteArray file;
        bool capture;
    } cases[] = {
        {"no file", {}, false},
        {"no section", "[connections]\nhub=a\n", false},
        {"section without the key", "[support]\n", false},
        {"on", "[support]\ncapture=1\n", true},
        {"off", "[support]\ncapture=0\n", false},
        {"any other number is on", "[Support]\nCAPTURE=2\n", true},
        {"not a number is off", "[support]\ncapture=ja\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempIni ini;
        // Empty bytes stand for the case without a file, so nothing is written.
        if (!c.file.isEmpty())
            ini.write(c.file);
        EXPECT_EQ(readSupportSettings(IniFile(ini.path())).capture, c.capture);
    }
}

TEST(SupportSettings, TheConnectorsWritesLeaveTheSectionAsItWas) {
    TempIni ini;
    // The operator's comment line is part of the compared bytes, so losing it or moving it fails
    // the test.
    const QByteArray support = "[support]\n; bis Montag\ncapture=1\n";
    ini.write("[connections]\nhub=a\n" + support);
    IniFile file(ini.path());
    writeConnectorSettings(file, ConnectorSettings{});
    EXPECT_TRUE(ini.read().contains(support)) << ini.read().toStdString();
    EXPECT_TRUE(readSupportSettings(file).capture);
}
