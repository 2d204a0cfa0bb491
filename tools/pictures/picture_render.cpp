/*
 * Renders SVG drawings to square images and packs images into a Windows icon file. iconFile first
 * encodes each image, as a bitmap below 256 pixels of width and as PNG from there on, because the
 * directory at the front of the file must state the length and position of each entry. Everything
 * is built in memory; writing to disk is left to the caller.
 */
#include "tools/pictures/picture_render.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>

namespace {

// Converting before the bytes are copied gives the same file on a host of either byte order.
void appendLittleEndian16(QByteArray& bytes, quint16 value) {
    const quint16 stored = qToLittleEndian(value);
    bytes.append(reinterpret_cast<const char*>(&stored), sizeof stored);
}

void appendLittleEndian32(QByteArray& bytes, quint32 value) {
    const quint32 stored = qToLittleEndian(value);
    bytes.append(reinterpret_cast<const char*>(&stored), sizeof stored);
}

// A device-independent bitmap as icon files hold it: the header gives twice the height (the
// colour rows, then the transparency mask), rows from the bottom up, pixels as B, G, R, A.
QByteArray bitmapEntry(const QImage& image) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    const int width = argb.width();
    const int height = argb.height();
    // The mask has one bit per pixel, and its rows are padded to whole 4-byte units: 16 pixels
    // take 4 bytes, 48 take 8.
    const int maskRowBytes = ((width + 31) / 32) * 4;
    QByteArray bytes;
    appendLittleEndian32(bytes, 40); // BITMAPINFOHEADER
    appendLittleEndian32(bytes, static_cast<quint32>(width));
    appendLittleEndian32(bytes, static_cast<quint32>(2 * height));
    appendLittleEndian16(bytes, 1);  // planes
    appendLittleEndian16(bytes, 32); // bits per pixel
    appendLittleEndian32(bytes, 0);  // uncompressed
    // Colour rows and mask together: a 16 by 16 image gives 16 * (64 + 4) = 1088 bytes.
    appendLittleEndian32(bytes, static_cast<quint32>(height * (width * 4 + maskRowBytes)));
    // These four zero fields bring the header to the 40 bytes announced at its start.
    for (int unused = 0; unused < 4; ++unused)
        appendLittleEndian32(bytes, 0);
    for (int y = height - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            // QRgb is a packed number, so the channels are taken out one by one to fix their order
            // in the file.
            bytes.append(static_cast<char>(qBlue(row[x])));
            bytes.append(static_cast<char>(qGreen(row[x])));
            bytes.append(static_cast<char>(qRed(row[x])));
            bytes.append(static_cast<char>(qAlpha(row[x])));
        }
    }
    // The alpha channel decides; the mask marks only what is fully transparent.
    for (int y = height - 1; y >= 0; --y) {
        QByteArray maskRow(maskRowBytes, '\0');
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
            if (qAlpha(row[x]) == 0)
                maskRow[x / 8] = static_cast<char>(maskRow[x / 8] | (0x80 >> (x % 8)));
        }
        bytes += maskRow;
    }
    return bytes;
}

QByteArray pngEntry(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

QImage renderPicture(const QString& svgPath, int size) {
    QImageReader reader(svgPath);
    reader.setScaledSize(QSize(size, size));
    const QImage image = reader.read();
    // An image of another size counts as a failure too, so callers get exactly the size they asked
    // for or a null image.
    if (image.isNull() || image.size() != QSize(size, size))
        return {};
    return image.convertToFormat(QImage::Format_ARGB32);
}

QByteArray iconFile(const std::vector<QImage>& images) {
    std::vector<QByteArray> entries;
    entries.reserve(images.size());
    for (const QImage& image : images)
        entries.push_back(image.width() >= 256 ? pngEntry(image) : bitmapEntry(image));

    QByteArray file;
    appendLittleEndian16(file, 0); // reserved
    appendLittleEndian16(file, 1); // an icon, not a cursor
    appendLittleEndian16(file, static_cast<quint16>(images.size()));
    // The first entry starts after the 6-byte header and 16 bytes of directory per image: with six
    // images at 102.
    quint32 offset = 6 + 16 * static_cast<quint32>(images.size());
    for (std::size_t at = 0; at < images.size(); ++at) {
        const int size = images[at].width();
        file.append(static_cast<char>(size >= 256 ? 0 : size)); // 0 stands for 256
        file.append(static_cast<char>(size >= 256 ? 0 : images[at].height()));
        file.append('\0'); // no palette
        file.append('\0');
        appendLittleEndian16(file, 1);
        appendLittleEndian16(file, 32);
        appendLittleEndian32(file, static_cast<quint32>(entries[at].size()));
        appendLittleEndian32(file, offset);
        offset += static_cast<quint32>(entries[at].size());
    }
    // The offsets above were summed in this order, so the entries must follow in the same one.
    for (const QByteArray& entry : entries)
        file += entry;
    return file;
}

QString buttonPictureFileName(const QString& name, int size) {
    return QStringLiteral("%1-%2.png").arg(name).arg(size);
}
