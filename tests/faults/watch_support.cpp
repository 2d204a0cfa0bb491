/*
 * Reads what the operator sees, the badge in the window's icon and a widget's tooltip, and splits
 * text files into lines.
 */
#include "watch_support.h"

#include <QApplication>
#include <QFile>
#include <QHelpEvent>
#include <QWidget>

#include "ui/health_badge.h"

std::optional<HealthColour> badgeShown(const QWidget& window) {
    constexpr int size = 32;
    // Ratio 1.0 keeps the image in the units badgeCentre counts in, whatever the screen's scaling.
    const QImage image = window.windowIcon().pixmap(QSize(size, size), 1.0).toImage();
    const QColor centre = image.pixelColor(badgeCentre(size));
    for (const HealthColour colour :
         {HealthColour::Grey, HealthColour::Green, HealthColour::Amber, HealthColour::Red}) {
        if (centre.rgb() == badgeColour(colour).rgb())
            return colour;
    }
    return std::nullopt;
}

QString tooltipShown(QWidget& widget) {
    // sendEvent returns after the handlers have run, so a text they set is there to read.
    QHelpEvent event(QEvent::ToolTip, QPoint(2, 2), widget.mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(&widget, &event);
    return widget.toolTip();
}

QStringList fileLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // An empty file splits into one empty string and so gives no lines.
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}
