#include "board/serial_comm_table.h"

#include <vector>

namespace {

// Value names of the table are device paths; the registry's own limit is 16383 characters.
constexpr DWORD longestValueName = 16384;

} // namespace

QStringList readSerialCommTable(HKEY root, const wchar_t* subKey) {
    QStringList names;
    HKEY table = nullptr;
    if (RegOpenKeyExW(root, subKey, 0, KEY_QUERY_VALUE, &table) != ERROR_SUCCESS)
        return names;
    std::vector<wchar_t> valueName(longestValueName);
    std::vector<wchar_t> data(256);
    DWORD index = 0;
    for (;;) {
        DWORD nameLength = longestValueName;
        DWORD type = 0;
        DWORD dataBytes = static_cast<DWORD>(data.size() * sizeof(wchar_t));
        const LONG result = RegEnumValueW(table, index, valueName.data(), &nameLength, nullptr,
                                          &type, reinterpret_cast<BYTE*>(data.data()), &dataBytes);
        if (result == ERROR_MORE_DATA) { // a port name longer than any real one: read it whole
            data.resize(dataBytes / sizeof(wchar_t) + 1);
            continue;
        }
        if (result != ERROR_SUCCESS)
            break;
        ++index;
        if (type != REG_SZ)
            continue;
        // The data may or may not end in a null character.
        qsizetype length = static_cast<qsizetype>(dataBytes / sizeof(wchar_t));
        while (length > 0 && data[static_cast<std::size_t>(length) - 1] == L'\0')
            --length;
        if (length > 0)
            names << QString::fromWCharArray(data.data(), length);
    }
    RegCloseKey(table);
    return names;
}
