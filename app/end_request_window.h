#pragma once

#include <cstdint>
#include <functional>

/// What Windows asks for: a close request, or the end of the session (logoff, shutdown).
enum class EndRequest { Close, SessionEnd };

/// Windows asks a program to end through its top-level windows: a close request (taskkill
/// without /F), and at logoff or shutdown the end of the session (WM_QUERYENDSESSION, then
/// WM_ENDSESSION). This hidden top-level window of the program's own hears them also when the
/// program shows no native window (the offscreen platform), and calls `end` with the request
/// on the user-interface thread: for the end of the session before answering, because the
/// system may end the process as soon as the answer is given.
class EndRequestWindow {
public:
    explicit EndRequestWindow(std::function<void(EndRequest)> end);
    ~EndRequestWindow();
    EndRequestWindow(const EndRequestWindow&) = delete;
    EndRequestWindow& operator=(const EndRequestWindow&) = delete;

    /// The window (an HWND), for tests that send it the system's messages.
    void* handle() const { return window_; }

    /// Answers one message the window receives (into result); false leaves the message to the
    /// system's default handling.
    bool answer(unsigned message, std::uintptr_t wParam, std::intptr_t& result);

private:
    std::function<void(EndRequest)> end_;
    void* window_ = nullptr;
};
