#pragma once

class QWidget;

/// Widens a control whose text needs more room than its given width in the platform's font,
/// at most up to its parent's right edge. It never shrinks, moves or changes its height.
void widenToText(QWidget* control);
