/*
 * Recognises the Qt platforms without a display and writes error texts to stderr as UTF-8.
 */
#include "app/headless.h"

#include <cstdio>

#include <QGuiApplication>

#include "ui/error_box.h"

// Needs the application object: before it exists the platform name is empty and the answer is
// false.
bool runsWithoutScreen() {
    const QString platform = QGuiApplication::platformName();
    return platform == QStringLiteral("offscreen") || platform == QStringLiteral("minimal");
}

void printError(const QString& message) {
    std::fprintf(stderr, "mondrel-connector: %s\n", errorBoxText(message).toUtf8().constData());
    std::fflush(stderr);
}
