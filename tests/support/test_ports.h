#pragma once

#include "board/port_list.h"

/// The port list a test's window gets. On Linux the program's own: the tests' settings name
/// /dev/null or pseudo-terminals in "[ports]". On Windows, where the list is the system's,
/// the values of "[ports]" under their keys instead (well-formed network addresses and any
/// other text), so that no test reaches a serial port of the machine.
PortLister testPortLister();
