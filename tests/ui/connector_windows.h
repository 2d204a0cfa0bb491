#pragma once

#include <memory>

#include <QStringList>
#include <QTemporaryDir>

#include "app/tfr_main.h"
#include "support/loopback_link.h"
#include "ui/tfr_names.h"

/// Both windows as the program builds them: the main window reads and writes its settings in
/// a temporary folder, talks to the in-memory link and records errors instead of showing
/// them; the dialog is attached.
struct ConnectorWindows {
    ConnectorWindows();
    ~ConnectorWindows();

    QTemporaryDir folder;
    QStringList errors;
    LoopbackStatsLink* link = nullptr; // owned by fr_main
    std::unique_ptr<Tfr_main> fr_main;
    Tfr_names* fr_names = nullptr; // owned by fr_main
};
