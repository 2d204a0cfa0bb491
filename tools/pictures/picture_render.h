#pragma once

#include <vector>

#include <QByteArray>
#include <QImage>
#include <QString>

// The window's raster pictures are rendered from the SVG drawings in ui/pictures on Linux and
// kept in the repository: the Windows build has no SVG support, and both builds show the
// same pixels.

/// The sizes of each button picture's PNGs.
inline const std::vector<int> buttonPictureSizes = {16, 32};
/// The sizes in the program's icon file.
inline const std::vector<int> programIconSizes = {16, 24, 32, 48, 64, 256};

/// The drawing rendered as a square image of size pixels (ARGB32, premultiplied not);
/// null when it cannot be read.
QImage renderPicture(const QString& svgPath, int size);

/// A Windows icon file holding the images, smallest first: 32-bit bitmaps below 256 pixels,
/// PNG at 256, as Windows' own icons are stored.
QByteArray iconFile(const std::vector<QImage>& images);

/// "refresh-16.png" for a button picture.
QString buttonPictureFileName(const QString& name, int size);
