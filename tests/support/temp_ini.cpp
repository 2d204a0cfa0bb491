/*
 * Keeps one settings file in a temporary folder; a failed open for writing marks the test as
 * failed without ending it.
 */
#include "support/temp_ini.h"

#include <QFile>

#include <gtest/gtest.h>

QString TempIni::path() const {
    return dir_.filePath(QStringLiteral("Lisquor.ini"));
}

void TempIni::write(const QByteArray& text) const {
    QFile file(path());
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path().toStdString();
    file.write(text);
}

QByteArray TempIni::read() const {
    QFile file(path());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}
