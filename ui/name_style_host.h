#pragma once

#include <cstdint>
#include <functional>

class QWidget;

/// What the name-style dialog needs from the window that owns the style: the dialog only
/// hands its choice over and never learns about the controller behind it.
class NameStyleHost {
public:
    virtual ~NameStyleHost() = default;

    /// Puts a new player-name style in force.
    virtual void setNameStyle(std::int32_t style) = 0;
    /// Empties the snapshot, so that the next poll re-sends every row.
    virtual void ClearData() = 0;
    /// Polls the server once and brings the board up to date.
    virtual void GetData() = 0;
    /// Runs work whose failure must reach the operator in the error box.
    virtual void runShowingErrors(const std::function<void()>& work) = 0;
    /// The window the dialog is placed over and belongs to.
    virtual QWidget* hostWindow() = 0;
};
