/*
 * Reads the one support switch through ReadBool, so "capture=2" also turns it on.
 */
#include "settings/support_settings.h"

#include "settings/ini_file.h"

SupportSettings readSupportSettings(const IniFile& file) {
    return {.capture = file.ReadBool(QStringLiteral("support"), QStringLiteral("capture"), false)};
}
