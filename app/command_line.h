#pragma once

#include <optional>

#include <QString>
#include <QStringList>

/// What the command line asks for.
struct ConnectorCommandLine {
    enum class Action { Run, Help, Version };

    Action action = Action::Run;
    /// The settings file given with "--settings"; empty for the default place.
    QString settingsPath;
};

/// Reads the words after the program name: "--help", "--version", "--settings PATH" (or
/// "--settings=PATH"), strictly. Throws UsageError for anything else, a missing or empty
/// value, or an option given twice.
ConnectorCommandLine readCommandLine(const QStringList& arguments);

/// The settings path as the program uses it: absolute. Throws UsageError when it names a
/// folder.
QString checkedSettingsPath(const QString& path);

/// The text of "--help".
QString helpText();

/// What the program does after reading its command line.
struct StartRequest {
    /// Set when the program ends before any window, with this exit code.
    std::optional<int> exitCode;
    /// The settings file given, absolute; empty for the default place.
    QString settingsPath;
    /// What to print on standard output ("--help", "--version").
    QString output;
    /// What to print on standard error (a bad command line).
    QString errorOutput;
};

/// Answers the words after the program name: help and version end the program with 0, a
/// bad command line with 2 and a German message; anything else starts it.
StartRequest answerCommandLine(const QStringList& arguments);
