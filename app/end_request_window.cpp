#include "app/end_request_window.h"

#include <utility>

#include <windows.h>

namespace {

// The installer finds a running connector by this name (packaging/windows/installer.nsi).
const wchar_t className[] = L"MondrelConnectorEndRequest";

LRESULT CALLBACK endRequestProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    auto* owner = reinterpret_cast<EndRequestWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    std::intptr_t result = 0;
    if (owner && owner->answer(message, wParam, result))
        return static_cast<LRESULT>(result);
    return DefWindowProcW(window, message, wParam, lParam);
}

void registerClassOnce(HINSTANCE instance) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = endRequestProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = className;
    RegisterClassW(&windowClass); // fails harmlessly when already registered
}

} // namespace

EndRequestWindow::EndRequestWindow(std::function<void(EndRequest)> end) : end_(std::move(end)) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    registerClassOnce(instance);
    // Top-level and never shown: taskkill and the session's end reach every top-level window
    // of a process; a message-only window would hear neither.
    window_ = CreateWindowExW(0, className, L"Mondrel Connector", WS_OVERLAPPED, 0, 0, 0, 0,
                              nullptr, nullptr, instance, this);
}

EndRequestWindow::~EndRequestWindow() {
    if (window_)
        DestroyWindow(static_cast<HWND>(window_));
}

bool EndRequestWindow::answer(unsigned message, std::uintptr_t wParam, std::intptr_t& result) {
    switch (message) {
    case WM_CLOSE: // not DefWindowProc's DestroyWindow: the program ends as a whole
        end_(EndRequest::Close);
        result = 0;
        return true;
    case WM_QUERYENDSESSION:
        result = TRUE;
        return true;
    case WM_ENDSESSION:
        if (wParam) // the session really ends (another program may have cancelled it)
            end_(EndRequest::SessionEnd);
        result = 0;
        return true;
    default:
        return false;
    }
}
