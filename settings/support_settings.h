#pragma once

class IniFile;

/// What support can switch on in the section "[support]" of the settings file. The
/// connector only reads it and never writes it, so the section stays as support left it.
struct SupportSettings {
    bool capture = false; ///< "capture=1": keep every byte written to the board
};

/// Reads "[support]"; an absent section or key means off.
SupportSettings readSupportSettings(const IniFile& file);
