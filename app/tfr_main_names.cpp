#include "app/tfr_main.h"

// Opening the name-style dialog; the dialog itself lives in ui/.
void Tfr_main::Button_SettingsClick() {}
