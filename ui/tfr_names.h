#pragma once

#include <array>

#include <QWidget>

#include "ui/name_style_host.h"

class QCloseEvent;
class QGroupBox;
class QPushButton;
class QRadioButton;

/// The name-style dialog: eight spellings of a sample name, one of which the operator
/// applies. Not modal; it is hidden, never destroyed, between uses.
class Tfr_names : public QWidget {
    Q_OBJECT
public:
    static constexpr int styleCount = 8;

    /// Creates the dialog hidden, belonging to the host's window.
    explicit Tfr_names(NameStyleHost& host);

    QGroupBox* GroupBox1 = nullptr;
    /// `RadioButton0` to `RadioButton7`: the choice at index N stands for name style N.
    std::array<QRadioButton*, styleCount> RadioButton{};
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

    /// Shows the dialog in front with the focus; placed over the host at its first showing.
    void Show();
    /// "Übernehmen": puts the checked style in force, hides the dialog and re-sends the board.
    void Button1Click();
    /// "Abbrechen": hides the dialog without change.
    void Button2Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void placeOverHost();

    NameStyleHost& host_;
    bool placed_ = false;
};
