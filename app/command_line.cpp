/*
 * Turns the words after the program name into a StartRequest that tells the caller whether to
 * print something and end, or to start. answerCommandLine has readCommandLine sort the words into
 * an action, a settings path and a feed, and then fills the request to match. The value readers
 * throw UsageError on bad input; answerCommandLine catches it and turns it into a message and exit
 * code 2. An exit code left unset means the program goes on to run.
 */
#include "app/command_line.h"

#include <QDir>
#include <QFileInfo>

#include "app/version.h"
#include "common/program_options.h"

#ifdef Q_OS_WIN
#include <windows.h>

#include <shellapi.h>
#endif

namespace {

// The names carry no dashes. The same constants declare an option to readOptions and look it up in
// the result, so both uses stay in step.
const QString helpOption = QStringLiteral("help");
const QString versionOption = QStringLiteral("version");
const QString settingsOption = QStringLiteral("settings");
const QString feedOption = QStringLiteral("feed");

} // namespace

QStringList programArguments(int argc, char* argv[]) {
    QStringList arguments;
#ifdef Q_OS_WIN
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    int count = 0;
    // A failed split gives null and leaves count at 0; the loop tests for that, so the list just
    // stays empty.
    wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int at = 1; words && at < count; ++at)
        arguments << QString::fromWCharArray(words[at]);
    // The array and its strings share one block, so this single call frees both. It must follow
    // the copying above.
    LocalFree(words);
#else
    for (int at = 1; at < argc; ++at)
        arguments << QString::fromLocal8Bit(argv[at]);
#endif
    return arguments;
}

ConnectorCommandLine readCommandLine(const QStringList& arguments) {
    const GivenOptions given =
        readOptions(arguments,
                    {{helpOption},
                     {versionOption},
                     {settingsOption, true, QStringLiteral("den Pfad der Einstellungsdatei")},
                     {feedOption, true, QStringLiteral("den Port des Feeds")}},
                    OptionReading::Strict);
    ConnectorCommandLine commandLine;
    // An option that was not given leaves its field at the default: an empty path, or no feed.
    if (const auto settings = given.find(settingsOption); settings != given.end())
        commandLine.settingsPath = settings->second;
    // The value is parsed before the action is chosen, so "--help --feed 0" is a usage error and
    // shows no help.
    if (const auto feed = given.find(feedOption); feed != given.end())
        commandLine.feed = readFeedOption(feed->second);
    // Help wins over version, and both over running.
    if (given.count(helpOption))
        commandLine.action = ConnectorCommandLine::Action::Help;
    else if (given.count(versionOption))
        commandLine.action = ConnectorCommandLine::Action::Version;
    return commandLine;
}

FeedSettings readFeedOption(const QString& value) {
    FeedSettings feed;
    if (!value.contains(u':')) {
        bool ok = false;
        // Parsed wider than a port so that the range can be tested before narrowing: 70000 is
        // refused here, where a bare cast to 16 bits would turn it into 4464.
        const uint port = value.toUInt(&ok);
        if (!ok || port == 0 || port > 65535)
            throw UsageError(QStringLiteral("\"--feed %1\": erwartet wird [Adresse:]Port, etwa "
                                            "8080 oder 0.0.0.0:8080")
                                 .arg(value));
        feed.port = static_cast<quint16>(port);
        return feed;
    }
    auto [address, port] = hostAndPort(feedOption, value);
    // Brackets keep the colons of an IPv6 address apart from the port and are not part of it:
    // "[::1]" has 5 characters, so 3 are kept from index 1, giving "::1".
    if (address.startsWith(u'[') && address.endsWith(u']'))
        address = address.mid(1, address.size() - 2);
    // Tested after the brackets are gone, so that "[]" is refused as well.
    if (address.isEmpty())
        throw UsageError(QStringLiteral("\"--feed %1\": die Adresse fehlt").arg(value));
    feed.address = address;
    feed.port = port;
    return feed;
}

QString checkedSettingsPath(const QString& path) {
    const QFileInfo file(path);
    // A path that does not exist is no folder and passes, since a missing settings file is
    // allowed. Both texts go into one arg call, so a "%2" inside the path is not taken for a
    // placeholder.
    if (file.isDir())
        throw UsageError(
            QStringLiteral("\"--settings %1\": das ist ein Ordner; erwartet wird eine Datei, "
                           "etwa %2")
                .arg(path, QDir(file.absoluteFilePath()).filePath(QStringLiteral("Lisquor.ini"))));
    // Relative paths are resolved against the working directory now, so a later change of
    // directory cannot move the file.
    return file.absoluteFilePath();
}

// Joined at compile time, so both macros must be string literals. The line break is added by
// answerCommandLine.
QString versionLine() {
    return QStringLiteral("Mondrel Connector " MONDREL_VERSION_TEXT
                          ".0." MONDREL_BUILD_NUMBER_TEXT);
}

namespace {

// Where the settings live and what ends the program like a close differ by system.
QString placeAndEndParagraphs() {
#ifdef Q_OS_WIN
    return QStringLiteral(
        "Ohne --settings liegt \"Lisquor.ini\" neben dem Programm, wenn sie dort schon liegt\n"
        "oder der Ordner beschreibbar ist, sonst im Ordner des Benutzers:\n"
        "%APPDATA%\\Mondrel Connector\\Lisquor.ini.\n"
        "\n"
        "Abmelden, Herunterfahren und \"taskkill\" (ohne /F) beenden das Programm wie das\n"
        "Schließen des Fensters: Abmeldung beim Server, Einstellungen gespeichert.\n");
#else
    return QStringLiteral(
        "Ohne --settings liegt \"Lisquor.ini\" neben dem Programm, wenn sie dort schon liegt\n"
        "oder der Ordner beschreibbar ist, sonst (und immer bei einem installierten Programm)\n"
        "im Konfigurationsordner des Benutzers: ~/.config/mondrel-connector/Lisquor.ini.\n"
        "\n"
        "Ohne Bildschirm: QT_QPA_PLATFORM=offscreen und \"autoconnect=1\" in den\n"
        "Einstellungen. SIGTERM, SIGINT und SIGHUP beenden das Programm wie das Schließen\n"
        "des Fensters: Abmeldung beim Server, Einstellungen gespeichert.\n");
#endif
}

} // namespace

QString helpText() {
    const QString usage = QStringLiteral(
        "Aufruf: mondrel-connector [--settings PFAD] [--feed [ADRESSE:]PORT]\n"
        "\n"
        "Fragt den Statistik-Server eines Basketballspiels ab und schreibt, was sich geändert\n"
        "hat, an die Anzeigetafel am seriellen Anschluss.\n"
        "\n"
        "Optionen:\n"
        "  --settings PFAD  diese Einstellungsdatei statt \"Lisquor.ini\" verwenden; fehlt sie,\n"
        "                   gelten die Voreinstellungen, und beim Beenden wird sie angelegt\n"
        "  --feed [ADRESSE:]PORT\n"
        "                   den Feed für den Stream auf diesem Port einschalten (Adresse\n"
        "                   ohne Angabe 127.0.0.1); ersetzt [feed] der Einstellungsdatei\n"
        "  --version        die Version zeigen\n"
        "  --help           diese Hilfe zeigen\n"
        "\n");
    // The exit code named here is the one answerCommandLine sets for a UsageError; change them
    // together.
    return usage + placeAndEndParagraphs() +
           QStringLiteral("\n"
                          "Rückgabewert 2 bei einem falschen Aufruf.\n");
}

StartRequest answerCommandLine(const QStringList& arguments) {
    StartRequest request;
    try {
        const ConnectorCommandLine commandLine = readCommandLine(arguments);
        switch (commandLine.action) {
        case ConnectorCommandLine::Action::Help:
            request.output = helpText();
            request.exitCode = 0;
            break;
        case ConnectorCommandLine::Action::Version:
            request.output = versionLine() + u'\n';
            request.exitCode = 0;
            break;
        case ConnectorCommandLine::Action::Run:
            // Checked just for a real run: "--version" with a folder as settings path still
            // answers with the version.
            if (!commandLine.settingsPath.isEmpty())
                request.settingsPath = checkedSettingsPath(commandLine.settingsPath);
            request.feed = commandLine.feed;
            break;
        }
    } catch (const UsageError& error) {
        // The steps that throw come before any field is filled, so the request holds nothing but
        // the error. what() yields bytes, which are read as UTF-8 to keep the umlauts.
        request.errorOutput =
            QStringLiteral("mondrel-connector: %1\n\"--help\" zeigt alle Optionen.\n")
                .arg(QString::fromUtf8(error.what()));
        request.exitCode = 2;
    }
    return request;
}
