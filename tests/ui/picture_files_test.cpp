#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include <QDir>
#include <QImage>
#include <QImageReader>

#include "tools/pictures/picture_render.h"

// The raster pictures both builds show are the SVG drawings beside them, rendered as they
// render now: a drawing changed without tools/render_pictures.sh fails here.

namespace {

const QDir pictures(QStringLiteral(MONDREL_PICTURES_DIR));

// Premultiplied, so that the colour of an invisible pixel does not count; a little leeway for
// the last bits of anti-aliasing.
void expectSamePixels(const QImage& kept, const QImage& rendered) {
    ASSERT_FALSE(kept.isNull());
    ASSERT_FALSE(rendered.isNull());
    ASSERT_EQ(kept.size(), rendered.size());
    const QImage a = kept.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage b = rendered.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 8 || std::abs(qGreen(p) - qGreen(q)) > 8 ||
                std::abs(qBlue(p) - qBlue(q)) > 8 || std::abs(qAlpha(p) - qAlpha(q)) > 8)
                ++differing;
        }
    }
    EXPECT_EQ(differing, 0) << "of " << a.width() * a.height() << " pixels";
}

} // namespace

TEST(PictureFiles, EachButtonPictureIsItsDrawingRenderedAtEverySizeKept) {
    for (const char* name : {"refresh", "connect", "settings"}) {
        for (const int size : buttonPictureSizes) {
            SCOPED_TRACE(testing::Message() << name << " " << size);
            const QString kept = buttonPictureFileName(QString::fromLatin1(name), size);
            expectSamePixels(
                QImage(pictures.filePath(kept)),
                renderPicture(pictures.filePath(QString::fromLatin1(name) + QStringLiteral(".svg")),
                              size));
        }
    }
}

// Read back as Qt reads it for the window, which also shows the file is a well-formed icon.
TEST(PictureFiles, TheProgramIconHoldsItsDrawingAtEverySizeWindowsAsksFor) {
    QImageReader reader(pictures.filePath(QStringLiteral("program.ico")));
    ASSERT_EQ(reader.format(), QByteArray("ico"));
    std::vector<QImage> images;
    for (int at = 0; at < reader.imageCount(); ++at) {
        ASSERT_TRUE(reader.jumpToImage(at));
        images.push_back(reader.read());
    }
    ASSERT_EQ(images.size(), programIconSizes.size());
    for (std::size_t at = 0; at < images.size(); ++at) {
        const int size = programIconSizes[at];
        SCOPED_TRACE(size);
        expectSamePixels(images[at],
                         renderPicture(pictures.filePath(QStringLiteral("program.svg")), size));
    }
}
