#pragma once

#include <QColor>
#include <QIcon>

#include "health/health_model.h"

/// The badge's fill for each colour of health.
QColor badgeColour(HealthColour colour);

/// The icon with a round badge of the colour in its lower right corner, at the sizes title
/// and task bars ask for; the picture itself is not moved or scaled.
QIcon badgedIcon(const QIcon& base, HealthColour colour);

/// Where the badge's centre lies in a square icon of the given size (for tests).
QPoint badgeCentre(int size);
