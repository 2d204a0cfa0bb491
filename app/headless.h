#pragma once

#include <QString>

/// Whether the program runs without a screen (the offscreen or minimal platform), where
/// nobody could answer an error box.
bool runsWithoutScreen();

/// An error as a line on standard error, worded as the error box words it.
void printError(const QString& message);
