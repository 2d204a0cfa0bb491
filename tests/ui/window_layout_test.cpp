/*
 * Pins down the look and keyboard order of the main window and the names dialog against tables of
 * controls: name, class, parent, place and text. Helpers find a control by its object name, read
 * the text it shows and walk the Tab order, and the tests run them on windows built anew by the
 * fixture. Widths are the one loose point, since the system's font may force a control to grow; a
 * test of its own then makes sure that grown controls still fit and do not overlap. The last
 * fixture covers the caption, which depends on the application's version.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "app/version.h"
#include "connector_windows.h"
#include "ui/choice_box.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

// One expected control. The place is relative to the parent, as Qt gives positions, so a control
// in a group box counts from that box's corner, not the window's.
struct ControlRow {
    const char* name;
    const char* kind;
    const char* parent; // nullptr: the window itself
    QRect place;
    std::optional<QString> text; // none: the contents come from the settings or the system
};

const QString uUmlaut = QString(QChar(0x00DC)); // Ü, spelled by code so a mis-decoded source shows

// The given places and sizes; a control with text may be wider when its text needs it.
const std::vector<ControlRow> mainWindowRows = {
    {"GroupBox1", "QGroupBox", nullptr, {8, 8, 299, 57}, QStringLiteral(" MONDREL Server ")},
    {"Edit_Server", "QLineEdit", "GroupBox1", {16, 22, 203, 22}, std::nullopt},
    {"Label2", "QLabel", "GroupBox1", {218, 24, 17, 17}, QStringLiteral(":")},
    {"Edit_Port", "QLineEdit", "GroupBox1", {234, 22, 49, 22}, std::nullopt},
    {"GroupBox2", "QGroupBox", nullptr, {315, 8, 121, 57}, QStringLiteral(" COM-Port ")},
    {"ComboBox_COM", "ChoiceBox", "GroupBox2", {12, 22, 100, 22}, std::nullopt},
    {"GroupBox3", "QGroupBox", nullptr, {444, 8, 120, 57}, QStringLiteral("ABFRAGE")},
    {"ComboBox_Interval",
     "ChoiceBox",
     "GroupBox3",
     {12, 22, 100, 22},
     QStringLiteral("1 sec|2 sec|5 sec")},
    {"Button_Connect", "QPushButton", nullptr, {14, 72, 110, 25}, QStringLiteral("Verbinden")},
    {"Button_Refresh", "QPushButton", nullptr, {132, 72, 110, 25}, QStringLiteral("Aktualisieren")},
    {"Button_Settings", "QPushButton", nullptr, {250, 72, 25, 25}, QString()},
    {"CheckBox_AutoConnect",
     "QCheckBox",
     nullptr,
     {291, 76, 157, 19},
     QStringLiteral("Automatisch verbinden")},
    {"CheckBox_XML", "QCheckBox", nullptr, {456, 76, 112, 19}, QStringLiteral("XML speichern")},
};

// The trailing blank in the caption of RadioButton4 belongs to the text and is compared with it;
// the test for cut texts leaves it out when measuring.
const std::vector<ControlRow> dialogRows = {
    {"GroupBox1",
     "QGroupBox",
     nullptr,
     {8, 8, 304, 129},
     QStringLiteral("Schreibweise der Spielernamen")},
    {"RadioButton0",
     "QRadioButton",
     "GroupBox1",
     {16, 24, 120, 19},
     QStringLiteral("Max Mustermann")},
    {"RadioButton1",
     "QRadioButton",
     "GroupBox1",
     {16, 48, 120, 19},
     QStringLiteral("M. Mustermann")},
    {"RadioButton2",
     "QRadioButton",
     "GroupBox1",
     {16, 72, 120, 19},
     QStringLiteral("M.Mustermann")},
    {"RadioButton3", "QRadioButton", "GroupBox1", {16, 96, 120, 19}, QStringLiteral("Mustermann")},
    {"RadioButton4",
     "QRadioButton",
     "GroupBox1",
     {168, 24, 120, 19},
     QStringLiteral("Mustermann, Max ")},
    {"RadioButton5",
     "QRadioButton",
     "GroupBox1",
     {168, 48, 120, 19},
     QStringLiteral("Mustermann, M.")},
    {"RadioButton6",
     "QRadioButton",
     "GroupBox1",
     {168, 72, 120, 19},
     QStringLiteral("Mustermann,M.")},
    {"RadioButton7",
     "QRadioButton",
     "GroupBox1",
     {168, 96, 120, 19},
     QStringLiteral("Mustermann,M")},
    {"Button1", "QPushButton", nullptr, {8, 141, 90, 25}, uUmlaut + QStringLiteral("bernehmen")},
    {"Button2", "QPushButton", nullptr, {106, 141, 90, 25}, QStringLiteral("Abbrechen")},
};

// What the operator reads on a control.
QString shownText(const QWidget* control) {
    // Push buttons, check boxes and radio buttons all derive from QAbstractButton, so one cast
    // covers the three kinds.
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text();
    if (const auto* group = qobject_cast<const QGroupBox*>(control))
        return group->title();
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    // A list shows its entries joined by a bar, as the table spells them: 1 sec|2 sec|5 sec.
    // ChoiceBox passes this cast as a kind of QComboBox.
    if (const auto* choices = qobject_cast<const QComboBox*>(control)) {
        QStringList items;
        for (int i = 0; i < choices->count(); ++i)
            items << choices->itemText(i);
        return items.join(u'|');
    }
    return {};
}

QStringList names(std::initializer_list<const char*> list) {
    QStringList result;
    for (const char* name : list)
        result << QString::fromLatin1(name);
    return result;
}

// Searches through nested children too, so a control inside a group box is found from its window;
// nullptr when no child has the name.
QWidget* control(QWidget* window, const char* name) {
    return window->findChild<QWidget*>(QString::fromLatin1(name));
}

void expectControls(QWidget* window, const std::vector<ControlRow>& rows) {
    for (const ControlRow& row : rows) {
        SCOPED_TRACE(row.name);
        QWidget* found = control(window, row.name);
        ASSERT_NE(found, nullptr);
        EXPECT_STREQ(found->metaObject()->className(), row.kind);
        EXPECT_EQ(found->parentWidget(), row.parent ? control(window, row.parent) : window);
        EXPECT_EQ(found->pos(), row.place.topLeft());
        EXPECT_EQ(found->height(), row.place.height());
        // Wider only as far as its text needs in the platform's font.
        EXPECT_GE(found->width(), row.place.width());
        // A control given 110 may be 110 to 130 wide when its size hint is 130, and must be
        // exactly 110 when the hint is 100.
        EXPECT_LE(found->width(), std::max(row.place.width(), found->sizeHint().width()));
        if (row.text) {
            EXPECT_EQ(shownText(found), *row.text);
        }
    }
}

void expectFixedFrame(const QWidget* window, QSize clientArea) {
    EXPECT_EQ(window->size(), clientArea);
    // Equal smallest and largest sizes are what keeps the operator from resizing the window.
    EXPECT_EQ(window->minimumSize(), clientArea);
    EXPECT_EQ(window->maximumSize(), clientArea);
    const Qt::WindowFlags flags = window->windowFlags();
    // This flag turns off the default title bar hints, so the window has just those set
    // explicitly.
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
}

// The names of the controls that Tab visits, starting at the first one, once round.
QStringList tabCycle(QWidget* window, QWidget* first) {
    window->show();
    window->activateWindow();
    // Delivers the pending show and activation events before the focus is set.
    QCoreApplication::processEvents();
    first->setFocus(Qt::TabFocusReason);
    QStringList visited{first->objectName()};
    // The limit ends the walk if Tab never comes back to the first control. The longest expected
    // round has nine stops, so 20 steps suffice, and an endless walk shows as a list that is too
    // long.
    for (int step = 0; step < 20; ++step) {
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        // Sent straight to the focused widget and handled before the call returns, so the new
        // focus can be read at once.
        QCoreApplication::sendEvent(window->focusWidget(), &tab);
        if (window->focusWidget() == first)
            break;
        visited << window->focusWidget()->objectName();
    }
    window->hide();
    return visited;
}

class WindowLayoutTest : public ::testing::Test {
protected:
    ConnectorWindows windows;
};

TEST_F(WindowLayoutTest, BothWindowsHaveAFixedClientAreaAndOnlyTheSystemMenuAndCloseButton) {
    {
        SCOPED_TRACE("main window");
        expectFixedFrame(windows.fr_main.get(), QSize(576, 109));
    }
    {
        SCOPED_TRACE("dialog");
        expectFixedFrame(windows.fr_names, QSize(320, 177));
        EXPECT_EQ(windows.fr_names->windowTitle(), QStringLiteral("Einstellungen"));
        // Building the windows must not show the dialog; it opens on request.
        EXPECT_FALSE(windows.fr_names->isVisible());
    }
}

TEST_F(WindowLayoutTest, EveryControlHasItsKindParentPlaceSizeAndText) {
    {
        SCOPED_TRACE("main window");
        expectControls(windows.fr_main.get(), mainWindowRows);
    }
    {
        SCOPED_TRACE("dialog");
        expectControls(windows.fr_names, dialogRows);
    }
}

TEST_F(WindowLayoutTest, TheColonAndThePortAreCentredAndTheListsOnlyOfferTheirEntries) {
    Tfr_main& window = *windows.fr_main;
    EXPECT_EQ(window.Label2->alignment(), Qt::AlignCenter);
    EXPECT_EQ(window.Edit_Port->alignment(), Qt::AlignCenter);
    EXPECT_FALSE(window.ComboBox_COM->isEditable());
    EXPECT_FALSE(window.ComboBox_Interval->isEditable());
}

TEST_F(WindowLayoutTest, NoTextIsCutAndNoWidenedControlRunsIntoItsNeighbourOrParentEdge) {
#ifdef Q_OS_WIN
    // Text widths are the system's fonts'; wine has none of Windows' own (Segoe UI).
    if (GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version"))
        GTEST_SKIP() << "under wine the texts are measured in other fonts than Windows uses";
#endif
    for (QWidget* window :
         {static_cast<QWidget*>(windows.fr_main.get()), static_cast<QWidget*>(windows.fr_names)}) {
        const QList<QAbstractButton*> buttons = window->findChildren<QAbstractButton*>();
        for (QAbstractButton* button : buttons) {
            SCOPED_TRACE(button->objectName().toStdString());
            // A trailing blank may be cut; every visible character must show.
            const QString text = button->text();
            // Measured without the blanks at the ends, then restored: the caption of RadioButton4
            // may lose its last blank but no letter.
            button->setText(text.trimmed());
            EXPECT_LE(button->sizeHint().width(), button->width());
            button->setText(text);
            EXPECT_TRUE(button->parentWidget()->rect().contains(button->geometry()));
            for (QAbstractButton* other : buttons) {
                // Geometries are relative to the parent, so only siblings can be compared.
                if (other != button && other->parentWidget() == button->parentWidget()) {
                    EXPECT_FALSE(other->geometry().intersects(button->geometry()))
                        << "overlaps " << other->objectName().toStdString();
                }
            }
        }
        for (QGroupBox* group : window->findChildren<QGroupBox*>()) {
            SCOPED_TRACE(group->objectName().toStdString());
            // A group box's smallest size hint takes in its title, so this catches a cut title.
            EXPECT_LE(group->minimumSizeHint().width(), group->width());
        }
    }
}

TEST_F(WindowLayoutTest, TabVisitsTheMainWindowInItsOrder) {
    Tfr_main& window = *windows.fr_main;
    EXPECT_EQ(
        tabCycle(&window, window.Button_Refresh),
        names({"Button_Refresh", "Button_Connect", "Edit_Server", "Edit_Port", "ComboBox_COM",
               "ComboBox_Interval", "CheckBox_AutoConnect", "CheckBox_XML", "Button_Settings"}));
}

TEST_F(WindowLayoutTest, TabVisitsTheChoicesThenAbbrechenThenUebernehmen) {
    Tfr_names& dialog = *windows.fr_names;
    // The group of radio buttons is a single Tab stop, so the eight choices appear once; Button2
    // comes before Button1 although it stands to the right of it.
    EXPECT_EQ(tabCycle(&dialog, dialog.RadioButton[0]),
              names({"RadioButton0", "Button2", "Button1"}));
}

class CaptionTest : public ::testing::Test {
protected:
    // The version belongs to the application object and outlives the test, so it is put back here,
    // which also runs after a failed check.
    void TearDown() override { QCoreApplication::setApplicationVersion(savedVersion); }

    const QString savedVersion = QCoreApplication::applicationVersion();
};

TEST_F(CaptionTest, TheCaptionCarriesTheVersionWhenTheProgramHasOne) {
    struct Case {
        QString version;
        QString caption;
    };
    const std::vector<Case> cases = {
        {QStringLiteral(MONDREL_VERSION_TEXT), QStringLiteral("Mondrel Connector - V1.1.0.34")},
        {QStringLiteral("2.7"), QStringLiteral("Mondrel Connector - V2.7.0.34")},
        {QString(), QStringLiteral("Mondrel Connector")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version.toStdString());
        QCoreApplication::setApplicationVersion(c.version);
        ConnectorWindows windows;
        EXPECT_EQ(windows.fr_main->windowTitle(), c.caption);
    }
}

} // namespace
