#include "game/name_style.h"

QString FormatPlayerName(const QString& name, std::int32_t) { return name; }
