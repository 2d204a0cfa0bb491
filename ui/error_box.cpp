/*
 * Brings errors to the operator: runReportingErrors turns an exception into text for the
 * presenter, and showErrorBox displays text in a modal box.
 */
#include "ui/error_box.h"

#include <exception>

#include <QMessageBox>

QString errorBoxText(const QString& message) {
    // "!" (0x21) lies below "." (0x2E) and stays as it is; a letter gets the full stop.
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + u'.';
    return message;
}

void showErrorBox(QWidget* parent, const QString& message) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Fehler"), errorBoxText(message),
                    QMessageBox::Ok, parent);
    box.exec();
}

void runReportingErrors(const ErrorPresenter& present, const std::function<void()>& work) {
    try {
        work();
    } catch (const std::exception& error) {
        present(QString::fromUtf8(error.what()));
    } catch (...) {
        present(QStringLiteral("Unbekannter Fehler"));
    }
}
