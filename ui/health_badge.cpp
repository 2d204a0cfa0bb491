#include "ui/health_badge.h"

#include <algorithm>

#include <QPainter>
#include <QPixmap>

namespace {

constexpr int iconSizes[] = {16, 22, 24, 32, 48, 64};

// The badge covers a little under half the icon, so the picture stays recognisable.
QRectF badgeRect(int size) {
    const qreal diameter = size * 0.5;
    return {size - diameter, size - diameter, diameter, diameter};
}

} // namespace

QColor badgeColour(HealthColour colour) {
    switch (colour) {
    case HealthColour::Grey:
        return {0x9e, 0x9e, 0x9e};
    case HealthColour::Green:
        return {0x2e, 0xa0, 0x43};
    case HealthColour::Amber:
        return {0xf0, 0xa2, 0x02};
    case HealthColour::Red:
        return {0xd3, 0x2f, 0x2f};
    }
    return Qt::black;
}

QPoint badgeCentre(int size) {
    return badgeRect(size).center().toPoint();
}

QIcon badgedIcon(const QIcon& base, HealthColour colour) {
    QIcon icon;
    for (const int size : iconSizes) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.drawPixmap(0, 0, base.pixmap(QSize(size, size), 1.0));
        painter.setRenderHint(QPainter::Antialiasing);
        // A white ring keeps the badge apart from the picture and from dark task bars.
        const qreal ring = std::max(1.0, size / 16.0);
        painter.setPen(QPen(Qt::white, ring));
        painter.setBrush(badgeColour(colour));
        painter.drawEllipse(badgeRect(size).adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
