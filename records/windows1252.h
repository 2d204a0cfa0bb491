#pragma once

#include <QByteArrayView>
#include <QString>

/// The bytes read as Windows-1252; the five bytes the code page leaves unassigned keep their
/// Latin-1 meaning (C1 controls), so no byte is lost.
QString decodeWindows1252(QByteArrayView bytes);
