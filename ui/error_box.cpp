#include "ui/error_box.h"

#include <exception>

#include <QMessageBox>

QString ErrorBoxText(const QString& message) {
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + u'.';
    return message;
}

void ShowErrorBox(QWidget* parent, const QString& message) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Fehler"), ErrorBoxText(message),
                    QMessageBox::Ok, parent);
    box.exec();
}

void RunReportingErrors(const ErrorPresenter& present, const std::function<void()>& work) {
    try {
        work();
    } catch (const std::exception& error) {
        present(QString::fromUtf8(error.what()));
    } catch (...) {
        present(QStringLiteral("Unbekannter Fehler"));
    }
}
