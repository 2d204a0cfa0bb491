#include "ui/tfr_names.h"

#include <algorithm>

#include <QCloseEvent>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include "ui/image_list.h"
#include "ui/text_fit.h"

namespace {

struct ChoicePlace {
    const char* sample;
    int x;
    int y;
};

// Styles 0 to 3 down the left column, 4 to 7 down the right; each text is the sample name
// spelled in its style (style 4 keeps its trailing blank).
constexpr std::array<ChoicePlace, Tfr_names::styleCount> choicePlaces = {{
    {"Max Mustermann", 16, 24},
    {"M. Mustermann", 16, 48},
    {"M.Mustermann", 16, 72},
    {"Mustermann", 16, 96},
    {"Mustermann, Max ", 168, 24},
    {"Mustermann, M.", 168, 48},
    {"Mustermann,M.", 168, 72},
    {"Mustermann,M", 168, 96},
}};

// Moves the rectangle as little as possible so that it lies within the area.
QRect keptWithin(QRect rect, const QRect& area) {
    rect.moveLeft(std::max(area.left(), std::min(rect.left(), area.right() + 1 - rect.width())));
    rect.moveTop(std::max(area.top(), std::min(rect.top(), area.bottom() + 1 - rect.height())));
    return rect;
}

} // namespace

Tfr_names::Tfr_names(NameStyleHost& host) : QWidget(host.hostWindow()), host_(host) {
    setObjectName(QStringLiteral("fr_names"));
    setWindowTitle(QStringLiteral("Einstellungen"));
    // Its own icon: the main window's carries the health badge, which is not the dialog's.
    setWindowIcon(programIcon());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(320, 177);
    buildControls();

    connect(Button1, &QPushButton::clicked, this,
            [this] { host_.runShowingErrors([this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

void Tfr_names::buildControls() {
    // The window has a fixed size, so the group's alignment to the top edge with margins of 8
    // comes down to this one geometry.
    GroupBox1 = new QGroupBox(QStringLiteral("Schreibweise der Spielernamen"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(8, 8, 304, 129);

    // Radio buttons sharing a parent form one exclusive group.
    for (int style = 0; style < styleCount; ++style) {
        const ChoicePlace& place = choicePlaces[static_cast<std::size_t>(style)];
        auto* choice = new QRadioButton(QString::fromUtf8(place.sample), GroupBox1);
        choice->setObjectName(QStringLiteral("RadioButton%1").arg(style));
        choice->setGeometry(place.x, place.y, 120, 19);
        widenToText(choice);
        RadioButton[static_cast<std::size_t>(style)] = choice;
    }
    RadioButton[0]->setChecked(true);

    Button1 = new QPushButton(QStringLiteral("Übernehmen"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(8, 141, 90, 25);
    Button2 = new QPushButton(QStringLiteral("Abbrechen"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(106, 141, 90, 25);
    widenToText(Button1);
    widenToText(Button2);

    for (std::size_t i = 1; i < RadioButton.size(); ++i)
        QWidget::setTabOrder(RadioButton[i - 1], RadioButton[i]);
    QWidget::setTabOrder(RadioButton.back(), Button2);
    QWidget::setTabOrder(Button2, Button1);
}

void Tfr_names::Show() {
    if (!placed_) {
        placeOverHost();
        placed_ = true;
    }
    show();
    raise();
    activateWindow();
}

void Tfr_names::placeOverHost() {
    const QWidget* host = host_.hostWindow();
    // The dialog's frame is unknown before its first showing; the host's frame is the best
    // estimate, as both get the same decoration.
    const QMargins frame(host->geometry().left() - host->frameGeometry().left(),
                         host->geometry().top() - host->frameGeometry().top(),
                         host->frameGeometry().right() - host->geometry().right(),
                         host->frameGeometry().bottom() - host->geometry().bottom());
    QRect outer(QPoint(), size().grownBy(frame));
    outer.moveCenter(host->frameGeometry().center());
    outer = keptWithin(outer, host->screen()->availableGeometry());
    setGeometry(outer.marginsRemoved(frame));
}

void Tfr_names::Button1Click() {
    for (int style = 0; style < styleCount; ++style) {
        if (RadioButton[static_cast<std::size_t>(style)]->isChecked())
            host_.setNameStyle(style);
    }
    hide();
    host_.ClearData();
    host_.GetData();
}

void Tfr_names::Button2Click() {
    hide();
}

void Tfr_names::closeEvent(QCloseEvent* event) {
    Button2Click();
    event->accept();
}
