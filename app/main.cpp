#include <QApplication>

#include "app/command_line.h"
#include "app/console_text.h"
#include "app/headless.h"
#include "app/tfr_main.h"
#include "app/version.h"
#include "common/end_on_signal.h"
#include "settings/settings_location.h"
#include "ui/tfr_names.h"

#ifdef Q_OS_WIN
#include "app/end_request_window.h"
#endif

Tfr_main* fr_main = nullptr;
Tfr_names* fr_names = nullptr;

int main(int argc, char* argv[]) {
    // Read before the application exists: help and version need no display.
    const StartRequest start = answerCommandLine(programArguments(argc, argv));
    printCommandLineAnswer(start.output, start.errorOutput);
    if (start.exitCode)
        return *start.exitCode;

    // Only the program name: a settings path must never be read as one of Qt's options.
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    QApplication::setApplicationName(QStringLiteral("Mondrel Connector"));
    QApplication::setApplicationVersion(QStringLiteral(MONDREL_VERSION_TEXT));
    // A signal ends the connector as closing its window does; every window, so that an open
    // error box cannot keep a stopping service alive.
    const EndOnSignal endOnSignal(&QApplication::closeAllWindows,
                                  EndOnSignal::Requests::AlsoHangUp);
#ifdef Q_OS_WIN
    // taskkill, logoff and shutdown reach a window program as window messages; they end the
    // connector as closing its window does.
    const EndRequestWindow endRequests(&QApplication::closeAllWindows);
#endif

    ConnectorEnvironment environment{
        start.settingsPath.isEmpty() ? defaultSettingsPath() : start.settingsPath, {}};
    environment.feed = start.feed;
    if (runsWithoutScreen())
        environment.showError = printError;

    // The main window's create handler, with a possible start-up connect, runs to its end
    // before the dialog exists, so nothing it starts can reach the dialog.
    fr_main = new Tfr_main(std::move(environment));
    fr_main->setAttribute(Qt::WA_DeleteOnClose);

    // The dialog belongs to the main window and ends with it; it stays hidden until asked for.
    fr_names = new Tfr_names(*fr_main);
    fr_main->attachNamesDialog(fr_names);

    fr_main->show();
    return application.exec();
}
