#pragma once

#include <functional>

#include <QObject>

class QWidget;

/// Runs a refresh just before a watched widget shows its tooltip, so that the ages the
/// tooltip names ("vor 2 s") are those of the moment it is read.
class TooltipRefresh : public QObject {
    Q_OBJECT
public:
    TooltipRefresh(std::function<void()> refresh, QObject* parent);

    /// Watches the widget's tooltip events.
    void watch(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> refresh_;
};
