#pragma once

#include <functional>

#include <QString>

class QWidget;

/// The message as the error box shows it: a full stop is appended when the last
/// character's code lies above that of the full stop.
QString errorBoxText(const QString& message);

/// Shows the modal error box with one OK button.
void showErrorBox(QWidget* parent, const QString& message);

/// How an error that leaves a handler reaches the operator; tests hand in a recorder.
using ErrorPresenter = std::function<void(const QString& message)>;

/// The boundary for handlers whose failures must reach the operator: runs the work and
/// shows any error it throws through the presenter, then the program goes on.
void runReportingErrors(const ErrorPresenter& present, const std::function<void()>& work);
