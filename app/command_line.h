#pragma once

#include <optional>

#include <QString>
#include <QStringList>

#include "settings/feed_settings.h"

/// What the command line asks for.
struct ConnectorCommandLine {
    enum class Action { Run, Help, Version };

    Action action = Action::Run;
    /// The settings file given with "--settings"; empty for the default place.
    QString settingsPath;
    /// The feed given with "--feed"; none leaves it to the settings file.
    std::optional<FeedSettings> feed;
};

/// The words after the program name. On Windows from the system's own (UTF-16) command line,
/// so that a path with characters outside the ANSI code page survives.
QStringList programArguments(int argc, char* argv[]);

/// Reads the words after the program name: "--help", "--version", "--settings PATH" (or
/// "--settings=PATH"), "--feed [ADDRESS:]PORT", strictly. Throws UsageError for anything else, a
/// missing or empty value, or an option given twice.
ConnectorCommandLine readCommandLine(const QStringList& arguments);

/// The value of "--feed": a port, or an address and a port ("0.0.0.0:8080", "[::1]:8080").
/// Throws UsageError for anything else.
FeedSettings readFeedOption(const QString& value);

/// The settings path as the program uses it: absolute. Throws UsageError when it names a
/// folder.
QString checkedSettingsPath(const QString& path);

/// "Mondrel Connector 1.1.0.34".
QString versionLine();

/// The text of "--help".
QString helpText();

/// What the program does after reading its command line.
struct StartRequest {
    /// Set when the program ends before any window, with this exit code.
    std::optional<int> exitCode;
    /// The settings file given, absolute; empty for the default place.
    QString settingsPath;
    /// The feed given on the command line; none leaves it to the settings file.
    std::optional<FeedSettings> feed;
    /// What to print on standard output ("--help", "--version").
    QString output;
    /// What to print on standard error (a bad command line).
    QString errorOutput;
};

/// Answers the words after the program name: help and version end the program with 0, a
/// bad command line with 2 and a German message; anything else starts it.
StartRequest answerCommandLine(const QStringList& arguments);
