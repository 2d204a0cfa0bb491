#pragma once

#include <QString>

/// Fills a pseudo-terminal's buffer from its device side, as a board that stopped reading
/// leaves it: a writer stalls until the other end reads. Linux's own.
void stallTerminal(const QString& devicePath);
