/*
 * Reads a command line into a map of options and converts single values from it. The words of
 * programArguments go to readOptions, which checks each against the known options and lets
 * takeValue fetch the value, either from the same word or from the next. integerOption and
 * positiveNumberOption then look a name up in that map, while hostAndPort splits a value the
 * caller already holds. Input that does not fit ends in a UsageError, so no half-read result
 * reaches the caller.
 */
#include "common/program_options.h"

#include <algorithm>

#ifdef Q_OS_WIN
#include <windows.h>

#include <shellapi.h>
#endif

QStringList programArguments(int argc, char* argv[]) {
    QStringList arguments;
#ifdef Q_OS_WIN
    // argv holds the words in the ANSI code page: a letter outside it is lost there.
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    int count = 0;
    wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
    // Word 0 is the program itself. If the split failed, words is null and the list stays empty.
    for (int at = 1; words && at < count; ++at)
        arguments << QString::fromWCharArray(words[at]);
    // The words and their array are one block, freed once with LocalFree after the last copy is
    // made.
    LocalFree(words);
#else
    for (int at = 1; at < argc; ++at)
        arguments << QString::fromLocal8Bit(argv[at]);
#endif
    return arguments;
}

QString versionLine(const QString& programName) {
    return programName + QStringLiteral(" " MONDREL_FULL_VERSION);
}

UsageError::UsageError(const QString& message) : std::runtime_error(message.toStdString()) {}

namespace {

// The result points into known, so it is good only while that vector is unchanged.
const KnownOption* find(const std::vector<KnownOption>& known, const QString& name) {
    const auto it = std::find_if(known.begin(), known.end(),
                                 [&](const KnownOption& option) { return option.name == name; });
    return it == known.end() ? nullptr : &*it;
}

QString missingValue(const KnownOption& option) {
    const QString message = QStringLiteral("Option \"--%1\" braucht einen Wert").arg(option.name);
    return option.valueMeaning.isEmpty() ? message
                                         : message + QStringLiteral(": ") + option.valueMeaning;
}

// The value of the option at `at`: after its "=", or the next word, which `at` then moves to.
QString takeValue(const KnownOption& option, const QStringList& arguments, qsizetype& at,
                  bool strict) {
    const QString& word = arguments[at];
    QString value;
    // The first "=" ends the name, so a value may hold more of them: "--a=b=c" gives "b=c".
    if (const qsizetype equals = word.indexOf(u'='); equals >= 0)
        value = word.mid(equals + 1);
    else if (at + 1 < arguments.size() && !(strict && arguments[at + 1].startsWith(u"--")))
        value = arguments[++at];
    else
        throw UsageError(missingValue(option));
    // Catches both "--name=" and an empty word after the option.
    if (strict && value.isEmpty())
        throw UsageError(missingValue(option));
    return value;
}

} // namespace

GivenOptions readOptions(const QStringList& arguments, const std::vector<KnownOption>& known,
                         OptionReading reading) {
    const bool strict = reading == OptionReading::Strict;
    GivenOptions given;
    for (qsizetype at = 0; at < arguments.size(); ++at) {
        const QString& word = arguments[at];
        if (!word.startsWith(u"--") || (strict && word.size() == 2))
            throw UsageError(QStringLiteral("Unerwartetes Argument \"%1\"").arg(word));
        const qsizetype equals = word.indexOf(u'=');
        // Without "=" the length -1 takes the rest of the word. In "--port=80" the "=" is at 6, so
        // 4 characters from position 2 give "port".
        const QString name = word.mid(2, equals < 0 ? -1 : equals - 2);
        const KnownOption* option = find(known, name);
        if (!option)
            throw UsageError(QStringLiteral("Unbekannte Option \"--%1\"").arg(name));
        // Asked before the entry is written, so a second value cannot silently replace the first;
        // a repeated switch is refused too.
        if (given.count(name))
            throw UsageError(QStringLiteral("Option \"--%1\" ist doppelt angegeben").arg(name));
        if (!option->takesValue && equals >= 0)
            throw UsageError(QStringLiteral("Option \"--%1\" nimmt keinen Wert").arg(name));
        // takeValue moves at onto a value that stands in its own word, and the loop's step then
        // passes it.
        given[name] = option->takesValue ? takeValue(*option, arguments, at, strict) : QString();
    }
    return given;
}

long long integerOption(const GivenOptions& given, const QString& name, long long fallback,
                        long long minimum, long long maximum) {
    const auto it = given.find(name);
    if (it == given.end())
        return fallback;
    bool ok = false;
    const long long value = it->second.toLongLong(&ok);
    if (!ok || value < minimum || value > maximum)
        throw UsageError(QStringLiteral("\"--%1 %2\": erwartet wird eine ganze Zahl von %3 bis %4")
                             .arg(name, it->second)
                             .arg(minimum)
                             .arg(maximum));
    return value;
}

double positiveNumberOption(const GivenOptions& given, const QString& name, double fallback) {
    const auto it = given.find(name);
    if (it == given.end())
        return fallback;
    bool ok = false;
    const double value = it->second.toDouble(&ok);
    // Written as a negation so that NaN, which compares false with everything, is refused along
    // with 0 and negative numbers.
    if (!ok || !(value > 0))
        throw UsageError(QStringLiteral("\"--%1 %2\": erwartet wird eine Zahl größer als 0")
                             .arg(name, it->second));
    return value;
}

std::pair<QString, quint16> hostAndPort(const QString& option, const QString& value,
                                        bool anyPortAllowed) {
    // The last colon separates the port, so an IPv6 host keeps its own: "::1:8080" gives "::1" and
    // 8080.
    const qsizetype colon = value.lastIndexOf(u':');
    bool ok = false;
    // With no colon, or nothing before it, ok stays false and the value is refused.
    const uint port = colon > 0 ? value.mid(colon + 1).toUInt(&ok) : 0;
    // The range is checked before the cast to 16 bits, which would turn 65536 into 0.
    if (!ok || (port == 0 && !anyPortAllowed) || port > 65535)
        throw UsageError(
            QStringLiteral("\"--%1 %2\": erwartet wird Adresse:Port, etwa 127.0.0.1:1234")
                .arg(option, value));
    return {value.left(colon), static_cast<quint16>(port)};
}
