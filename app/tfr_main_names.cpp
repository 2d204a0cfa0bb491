#include "app/tfr_main.h"

#include <QRadioButton>

#include "ui/tfr_names.h"

void Tfr_main::setNameStyle(std::int32_t style) {
    monitor_.styleChosen(CFG_Names, style);
    CFG_Names = style;
    publishFeed();
}

// Opens the name-style dialog with the style in force checked; an earlier choice that was not
// applied is dropped. Styles outside 1 to 7 spell as 0, so they show as "Max Mustermann".
void Tfr_main::Button_SettingsClick() {
    if (!fr_names_)
        return;
    fr_names_->RadioButton[0]->setChecked(true);
    if (CFG_Names >= 1 && CFG_Names <= 7)
        fr_names_->RadioButton[static_cast<std::size_t>(CFG_Names)]->setChecked(true);
    fr_names_->Show();
}
