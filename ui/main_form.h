#pragma once

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class ChoiceBox;

/// The controls of the main window, by the names the controller uses.
struct MainFormControls {
    QGroupBox* GroupBox1 = nullptr;
    QLineEdit* Edit_Server = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Edit_Port = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    ChoiceBox* ComboBox_COM = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    ChoiceBox* ComboBox_Interval = nullptr;
    QPushButton* Button_Connect = nullptr;
    QPushButton* Button_Refresh = nullptr;
    QPushButton* Button_Settings = nullptr;
    QCheckBox* CheckBox_AutoConnect = nullptr;
    QCheckBox* CheckBox_XML = nullptr;
};

/// Places every control of the main window on it, with its size, text and tab order.
MainFormControls buildMainForm(QWidget* window);
