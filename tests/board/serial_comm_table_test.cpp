#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "board/port_list.h"
#include "board/serial_comm_table.h"
#include "support/qt_printing.h"

// The system's table of serial ports read with the registry functions, here from a key of
// the test's own under HKEY_CURRENT_USER laid out like HKLM\HARDWARE\DEVICEMAP\SERIALCOMM.

namespace {

const wchar_t testKey[] = L"Software\\MondrelConnectorTest\\SERIALCOMM";

class SerialCommTable : public ::testing::Test {
protected:
    void SetUp() override { RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\MondrelConnectorTest"); }
    void TearDown() override {
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\MondrelConnectorTest");
    }

    void setValue(const wchar_t* name, const std::wstring& data, DWORD type = REG_SZ) {
        const DWORD bytes = static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t));
        ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, testKey, name, type, data.c_str(), bytes),
                  ERROR_SUCCESS);
    }

    static bool keyExists() {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, testKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }
};

} // namespace

// Made in the order of the value names, which is also the order Windows and wine enumerate
// them in; the port names themselves are in no order and not unique: read as they stand.
TEST_F(SerialCommTable, ReadsEachValuesDataInTheRegistrysOrderUnsortedWithBackslashesInNames) {
    setValue(L"\\Device\\Serial0", L"COM3");
    setValue(L"\\Device\\Serial1", L"COM10");
    setValue(L"\\Device\\Serial2", L"com3");
    setValue(L"\\Device\\Serial3", L"COM7", REG_MULTI_SZ); // not a port name's type
    setValue(L"\\Device\\VCP0", L"COM1");
    EXPECT_EQ(readSerialCommTable(HKEY_CURRENT_USER, testKey),
              (QStringList{QStringLiteral("COM3"), QStringLiteral("COM10"), QStringLiteral("com3"),
                           QStringLiteral("COM1")}));
}

TEST_F(SerialCommTable, AMissingTableIsAnEmptyListAndIsNeverCreated) {
    EXPECT_TRUE(readSerialCommTable(HKEY_CURRENT_USER, testKey).isEmpty());
    EXPECT_FALSE(keyExists());
}

// Under wine the system's own table lists the ports wine maps (COM1 at least).
TEST(SystemSerialCommTable, NamesEveryPortOfTheSystemsTableInTheConnectorsList) {
    const QStringList system = readSerialCommTable(HKEY_LOCAL_MACHINE, systemSerialCommKey);
    const std::vector<PortEntry> listed = listPresentPorts(std::nullopt);
    for (const QString& name : system) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(std::any_of(listed.cbegin(), listed.cend(), [&](const PortEntry& entry) {
            return entry.name.compare(name, Qt::CaseInsensitive) == 0;
        }));
    }
}
