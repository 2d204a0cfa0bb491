/*
 * Runs one shared callback ahead of tooltip handling by filtering the watched widgets' events.
 */
#include "ui/tooltip_refresh.h"

#include <QEvent>
#include <QWidget>

TooltipRefresh::TooltipRefresh(std::function<void()> refresh, QObject* parent)
    : QObject(parent), refresh_(std::move(refresh)) {}

void TooltipRefresh::watch(QWidget* widget) {
    widget->installEventFilter(this);
}

bool TooltipRefresh::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ToolTip && refresh_)
        refresh_();
    // The base filter returns false, so the widget still receives the event.
    return QObject::eventFilter(watched, event);
}
