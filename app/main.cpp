#include <QApplication>

#include "app/tfr_main.h"
#include "app/version.h"
#include "ui/tfr_names.h"

Tfr_main* fr_main = nullptr;
Tfr_names* fr_names = nullptr;

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Mondrel Connector"));
    QApplication::setApplicationVersion(QStringLiteral(MONDREL_VERSION_TEXT));

    // The main window's create handler, with a possible start-up connect, runs to its end
    // before the dialog exists, so nothing it starts can reach the dialog.
    fr_main = new Tfr_main();
    fr_main->setAttribute(Qt::WA_DeleteOnClose);

    // The dialog belongs to the main window and ends with it; it stays hidden until asked for.
    fr_names = new Tfr_names(*fr_main);
    fr_main->attachNamesDialog(fr_names);

    fr_main->show();
    return application.exec();
}
