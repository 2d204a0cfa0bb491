#include "app/tfr_main.h"

void Tfr_main::FillComPortList() {}

void Tfr_main::WriteBoard(const ReplyOutcome&) {}
