#pragma once

#include <QByteArrayView>
#include <QString>

/// The bytes as readable text, for the operator and for test failures: ESC, CR and LF as
/// <ESC>, <CR>, <LF>, other control bytes as <0x..>, every other byte as its Windows-1252
/// character.
QString visibleBytes(QByteArrayView bytes);
