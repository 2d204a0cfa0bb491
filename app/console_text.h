#pragma once

#include <QString>

/// Prints the program's answers to its command line ("--help", "--version", a wrong option)
/// on standard output and standard error. On Windows the connector is a window program:
/// started from the Start menu it opens no console; started from one (cmd, PowerShell) it
/// prints into that one, in its characters, unless the output is redirected (then UTF-8).
void printCommandLineAnswer(const QString& output, const QString& errorOutput);
