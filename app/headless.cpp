#include "app/headless.h"

#include <cstdio>

#include <QGuiApplication>

#include "ui/error_box.h"

bool RunsWithoutScreen() {
    const QString platform = QGuiApplication::platformName();
    return platform == QStringLiteral("offscreen") || platform == QStringLiteral("minimal");
}

void PrintError(const QString& message) {
    std::fprintf(stderr, "mondrel-connector: %s\n", errorBoxText(message).toUtf8().constData());
    std::fflush(stderr);
}
