#pragma once

#include <QValidator>

/// Keeps a line edit to one line: text typed, pasted, dropped or set with a line break in it
/// is cut at the first one, so that what follows cannot reach the settings file as lines of
/// its own.
class FirstLineValidator : public QValidator {
    Q_OBJECT

public:
    using QValidator::QValidator;

    State validate(QString& input, int& position) const override;
};
