#pragma once

#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

/// The words after the program name, as every program of the project reads them. On Windows
/// from the system's own (UTF-16) command line, so that a path with letters outside the ANSI
/// code page arrives as it was typed; elsewhere from argv, which is UTF-8.
QStringList programArguments(int argc, char* argv[]);

/// What "--version" prints: the program's name and its version, "Mondrel Connector 1.1.0.34".
QString versionLine(const QString& programName);

/// A command line a program cannot work with; the message says what is wrong, in German.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const QString& message);
};

/// One option a program knows: "--name value" (or "--name=value") when it takes a value,
/// a bare "--name" when it is a switch.
struct KnownOption {
    QString name;
    bool takesValue = false;
    /// What the value is, named when it is missing: "den Pfad der Einstellungsdatei".
    QString valueMeaning = {};
};

/// How a program tells values from options.
enum class OptionReading {
    /// The tools: the word after an option that takes a value is that value, whatever it is,
    /// and a value may be empty.
    Lenient,
    /// The connector: a value is never empty and never a word that starts with "--", and a
    /// bare "--" is no option at all.
    Strict,
};

/// The options given, by name; a switch maps to the empty text.
using GivenOptions = std::map<QString, QString>;

/// Reads the words after the program name. Throws UsageError for an unknown option, a
/// missing value, a value given to a switch, an option given twice, or a word that is not
/// an option.
GivenOptions readOptions(const QStringList& arguments, const std::vector<KnownOption>& known,
                         OptionReading reading = OptionReading::Lenient);

/// The option's value as a whole number in [minimum, maximum]; the fallback when it was not
/// given. Throws UsageError otherwise.
long long integerOption(const GivenOptions& given, const QString& name, long long fallback,
                        long long minimum, long long maximum);

/// The option's value as a number above zero; the fallback when it was not given.
double positiveNumberOption(const GivenOptions& given, const QString& name, double fallback);

/// "host:port" split in two; port 0 only when it may mean "any free port". Throws
/// UsageError for anything else.
std::pair<QString, quint16> hostAndPort(const QString& option, const QString& value,
                                        bool anyPortAllowed = false);
