#include <cstdio>
#include <cstring>

#include <windows.h>

// Stands for a connector that does not end when asked to: it has the connector's hidden window
// for close requests (the class the installer looks for) and ignores every close request.
// With --without-window it only runs, as any program that holds its file does. It says
// "bereit" on standard output once it is ready and runs until it is killed.

namespace {

LRESULT CALLBACK ignoreCloseRequests(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE || message == WM_QUERYENDSESSION || message == WM_ENDSESSION)
        return 0;
    return DefWindowProcW(window, message, wParam, lParam);
}

bool openWindowIgnoringCloseRequests() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = ignoreCloseRequests;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = L"MondrelConnectorEndRequest";
    return RegisterClassW(&windowClass) &&
           CreateWindowExW(0, windowClass.lpszClassName, L"Mondrel Connector", WS_OVERLAPPED, 0, 0,
                           0, 0, nullptr, nullptr, instance, nullptr);
}

} // namespace

int main(int argc, char** argv) {
    const bool withWindow = argc < 2 || std::strcmp(argv[1], "--without-window") != 0;
    if (withWindow && !openWindowIgnoringCloseRequests())
        return 1;
    std::puts("bereit");
    std::fflush(stdout);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        DispatchMessageW(&message);
    return 0;
}
