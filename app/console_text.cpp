#include "app/console_text.h"

#include <cstdio>

#ifdef Q_OS_WIN

#include <windows.h>

namespace {

// A handle the starter gave us (a file or a pipe of a redirection, or its console).
bool usable(HANDLE handle) {
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

void print(const QString& text, DWORD which, FILE* stream) {
    if (text.isEmpty())
        return;
    HANDLE handle = GetStdHandle(which);
    DWORD mode = 0;
    if (usable(handle) && GetConsoleMode(handle, &mode)) {
        DWORD written = 0;
        WriteConsoleW(handle, text.utf16(), static_cast<DWORD>(text.size()), &written, nullptr);
        return;
    }
    std::fputs(text.toUtf8().constData(), stream);
    std::fflush(stream);
}

} // namespace

void printCommandLineAnswer(const QString& output, const QString& errorOutput) {
    // A window program has no standard handles unless they were redirected; the console it
    // was started from is attached only then, so that closing it later cannot end the run.
    if (!usable(GetStdHandle(STD_OUTPUT_HANDLE)) || !usable(GetStdHandle(STD_ERROR_HANDLE))) {
        if (AttachConsole(ATTACH_PARENT_PROCESS)) {
            if (!usable(GetStdHandle(STD_OUTPUT_HANDLE)))
                SetStdHandle(STD_OUTPUT_HANDLE,
                             CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE,
                                         nullptr, OPEN_EXISTING, 0, nullptr));
            if (!usable(GetStdHandle(STD_ERROR_HANDLE)))
                SetStdHandle(STD_ERROR_HANDLE,
                             CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE,
                                         nullptr, OPEN_EXISTING, 0, nullptr));
        }
    }
    print(output, STD_OUTPUT_HANDLE, stdout);
    print(errorOutput, STD_ERROR_HANDLE, stderr);
}

#else

void printCommandLineAnswer(const QString& output, const QString& errorOutput) {
    std::fputs(output.toUtf8().constData(), stdout);
    std::fputs(errorOutput.toUtf8().constData(), stderr);
}

#endif
