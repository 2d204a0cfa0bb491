#pragma once

// The bytes that frame a command line on the board's wire: ESC begins one, CR ends it.
inline constexpr char esc = '\x1B';
inline constexpr char cr = '\r';
