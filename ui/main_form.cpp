/*
 * Builds the main window at fixed pixel positions and returns pointers to its controls, without
 * connecting any signals. Controls are created, placed, and where their caption may need more
 * room, fitted. Qt's parent chain from window down owns them, so the returned pointers hold only
 * as long as the window lives.
 */
#include "ui/main_form.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include "ui/choice_box.h"
#include "ui/first_line_validator.h"
#include "ui/image_list.h"
#include "ui/text_fit.h"

namespace {

// Returns the control with its own type, so creation, placing and assignment fit in one
// expression. The position counts from the parent's corner: x 16 inside GroupBox1, itself at 8, is
// 24 in the window.
template <typename Control>
Control* place(Control* control, const char* name, int x, int y, int width, int height) {
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(x, y, width, height);
    return control;
}

// Comes after place, whose setGeometry would otherwise overwrite the widened size.
template <typename Control> Control* fitted(Control* control) {
    widenToText(control);
    return control;
}

// The icon is set before fitting, so it is already there when the width is worked out.
QPushButton* withPicture(QPushButton* button, int pictureIndex) {
    button->setIcon(ImageList1::picture(pictureIndex));
    button->setIconSize(QSize(16, 16));
    return fitted(button);
}

} // namespace

MainFormControls buildMainForm(QWidget* window) {
    window->setWindowTitle(QStringLiteral("Mondrel Connector"));
    // Setting flags hides a visible window, so this belongs before it is shown.
    // CustomizeWindowHint drops the default decorations; only those listed remain, without
    // minimise or maximise buttons.
    window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint);
    // As placed, the controls end at 456 + 112 = 568 across and 72 + 25 = 97 down. The window does
    // not grow with a widened control.
    window->setFixedSize(576, 109);
    window->setWindowIcon(programIcon());

    MainFormControls c;
    c.GroupBox1 = place(new QGroupBox(QStringLiteral(" MONDREL Server "), window), "GroupBox1", 8,
                        8, 299, 57);
    c.Edit_Server = place(new QLineEdit(c.GroupBox1), "Edit_Server", 16, 22, 203, 22);
    c.Label2 = place(new QLabel(QStringLiteral(":"), c.GroupBox1), "Label2", 218, 24, 17, 17);
    c.Label2->setAlignment(Qt::AlignCenter);
    c.Edit_Port = place(new QLineEdit(c.GroupBox1), "Edit_Port", 234, 22, 49, 22);
    c.Edit_Port->setAlignment(Qt::AlignCenter);
    // A pasted address with lines after it keeps its first line only.
    c.Edit_Server->setValidator(new FirstLineValidator(c.Edit_Server));
    c.Edit_Port->setValidator(new FirstLineValidator(c.Edit_Port));

    c.GroupBox2 =
        place(new QGroupBox(QStringLiteral(" COM-Port "), window), "GroupBox2", 315, 8, 121, 57);
    // Starts without entries, so its itemIndex is -1 until it is filled and set.
    c.ComboBox_COM = place(new ChoiceBox(c.GroupBox2), "ComboBox_COM", 12, 22, 100, 22);

    c.GroupBox3 =
        place(new QGroupBox(QStringLiteral("ABFRAGE"), window), "GroupBox3", 444, 8, 120, 57);
    c.ComboBox_Interval = place(new ChoiceBox(c.GroupBox3), "ComboBox_Interval", 12, 22, 100, 22);
    c.ComboBox_Interval->setItemsFromText(QStringLiteral("1 sec\n2 sec\n5 sec"));
    // Must follow setItemsFromText, which resets the index to -1; this selects "1 sec".
    c.ComboBox_Interval->setItemIndex(0);

    c.Button_Connect = withPicture(place(new QPushButton(QStringLiteral("Verbinden"), window),
                                         "Button_Connect", 14, 72, 110, 25),
                                   ImageList1::Connect);
    c.Button_Refresh = withPicture(place(new QPushButton(QStringLiteral("Aktualisieren"), window),
                                         "Button_Refresh", 132, 72, 110, 25),
                                   ImageList1::Refresh);
    c.Button_Settings = withPicture(
        place(new QPushButton(window), "Button_Settings", 250, 72, 25, 25), ImageList1::Settings);
    // Ends at 291 + 157 = 448, leaving 8 pixels for widening before CheckBox_XML at 456.
    c.CheckBox_AutoConnect =
        fitted(place(new QCheckBox(QStringLiteral("Automatisch verbinden"), window),
                     "CheckBox_AutoConnect", 291, 76, 157, 19));
    c.CheckBox_XML = fitted(place(new QCheckBox(QStringLiteral("XML speichern"), window),
                                  "CheckBox_XML", 456, 76, 112, 19));

    // Each call puts its second control behind its first, so the calls form a chain and must keep
    // this order. It begins with Button_Refresh, not with the control created first.
    QWidget::setTabOrder(c.Button_Refresh, c.Button_Connect);
    QWidget::setTabOrder(c.Button_Connect, c.Edit_Server);
    QWidget::setTabOrder(c.Edit_Server, c.Edit_Port);
    QWidget::setTabOrder(c.Edit_Port, c.ComboBox_COM);
    QWidget::setTabOrder(c.ComboBox_COM, c.ComboBox_Interval);
    QWidget::setTabOrder(c.ComboBox_Interval, c.CheckBox_AutoConnect);
    QWidget::setTabOrder(c.CheckBox_AutoConnect, c.CheckBox_XML);
    QWidget::setTabOrder(c.CheckBox_XML, c.Button_Settings);
    return c;
}
