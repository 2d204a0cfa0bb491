#include <QApplication>

#include "app/tfr_main.h"
#include "app/version.h"

Tfr_main* fr_main = nullptr;

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Mondrel Connector"));
    QApplication::setApplicationVersion(QStringLiteral(MONDREL_VERSION_TEXT));

    // The main window's create handler, with a possible start-up connect, runs to its end
    // before the window is shown.
    fr_main = new Tfr_main();
    fr_main->setAttribute(Qt::WA_DeleteOnClose);
    fr_main->show();
    return application.exec();
}
