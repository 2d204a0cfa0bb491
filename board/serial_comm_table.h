#pragma once

#include <QStringList>

#include <windows.h>

/// Where Windows keeps its table of the serial ports present, under HKEY_LOCAL_MACHINE.
inline constexpr wchar_t systemSerialCommKey[] = L"HARDWARE\\DEVICEMAP\\SERIALCOMM";

/// The port names in a table laid out as the system's table of serial ports: each value names
/// a port (value name: the driver's device, such as "\Device\Serial0"; data: the port name,
/// such as "COM3"), read in the order the registry enumerates them, duplicates included. The
/// key is opened for reading only, never created; missing or unreadable, the list is empty.
/// Read with the registry functions: Qt's settings take the backslashes of the value names
/// for key separators. Windows only.
QStringList readSerialCommTable(HKEY root, const wchar_t* subKey);
