#pragma once

#include <memory>
#include <string>
#include <vector>

#include "board/ansi_text.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif

/// A converter that must give the Linux build's bytes, and the system it stands for.
struct Windows1252Text {
    std::string system;
    std::unique_ptr<AnsiText> ansi;
};

/// Every converter that gives Windows-1252: here the one there is; on Windows one for a
/// Western ANSI code page, for the UTF-8 one and for a Japanese (double-byte) one, and the
/// system's own where its ANSI code page gives Windows-1252 too.
inline std::vector<Windows1252Text> windows1252Texts() {
    std::vector<Windows1252Text> texts;
#ifdef Q_OS_WIN
    for (const unsigned codePage : {1252U, 65001U, 932U})
        texts.push_back(
            {"ANSI code page " + std::to_string(codePage), std::make_unique<AnsiText>(codePage)});
    if (boardCodePage(GetACP()) == 1252)
        texts.push_back({"this system (ANSI code page " + std::to_string(GetACP()) + ")",
                         std::make_unique<AnsiText>()});
#else
    texts.push_back({"this system", std::make_unique<AnsiText>()});
#endif
    return texts;
}
