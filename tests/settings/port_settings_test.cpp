/*
 * Checks that readPortSettings() turns the "ports" section into a list with one place per port
 * number, empty where nothing is configured, and gives no list at all when the section is missing.
 */
#include "settings/port_settings.h"

#include <gtest/gtest.h>

#include "settings/ini_file.h"
#include "support/temp_ini.h"

namespace {

TEST(PortSettings, GivesTheValuesOfComOneToComSixteenInOrderWhateverTheKeysCase) {
    TempIni ini;
    ini.write("[connections]\ncom=0\n[Ports]\ncom3=/dev/ttyUSB0\nCOM1=/dev/null\n"
              "COM16=/dev/ttyS15\nCOM17=/dev/ttyS16\nCOM2=\n");
    // Starts as empty strings. COM1 belongs at index 0 and COM16 at index 15, COM2 with no value
    // stays empty like a missing key, and COM17 lies past the end and is ignored.
    QStringList expected(highestConfiguredPort);
    expected[0] = QStringLiteral("/dev/null");
    expected[2] = QStringLiteral("/dev/ttyUSB0");
    expected[15] = QStringLiteral("/dev/ttyS15");
    EXPECT_EQ(readPortSettings(IniFile(ini.path())), expected);
}

TEST(PortSettings, AreAbsentWithoutAPortsSection) {
    TempIni ini;
    EXPECT_EQ(readPortSettings(IniFile(ini.path())), std::nullopt) << "no file";
    ini.write("[connections]\nCOM1=/dev/null\n");
    EXPECT_EQ(readPortSettings(IniFile(ini.path())), std::nullopt);
    ini.write("[ports]\n");
    EXPECT_EQ(readPortSettings(IniFile(ini.path())), QStringList(highestConfiguredPort))
        << "an empty section still means: these ports and no others";
}

} // namespace
