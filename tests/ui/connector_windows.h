#pragma once

#include <memory>

#include <QStringList>
#include <QTemporaryDir>

#include "app/tfr_main.h"
#include "ui/tfr_names.h"

/// Both windows as the program builds them: the main window reads and writes its settings in
/// a temporary folder and records errors instead of showing them; the dialog is attached.
struct ConnectorWindows {
    ConnectorWindows();
    ~ConnectorWindows();

    QTemporaryDir folder;
    QStringList errors;
    std::unique_ptr<Tfr_main> fr_main;
    Tfr_names* fr_names = nullptr; // owned by fr_main
};
