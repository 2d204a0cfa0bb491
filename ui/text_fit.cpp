#include "ui/text_fit.h"

#include <algorithm>

#include <QWidget>

void widenToText(QWidget* control) {
    // The given widths suit a narrower font than many desktops use; a control grows instead
    // of clipping its text, but never across its parent's edge.
    const int room = control->parentWidget()->width() - control->x();
    const int needed = std::min(control->sizeHint().width(), room);
    if (needed > control->width())
        control->resize(needed, control->height());
}
