/*
 * Checks the pictures on the main window's buttons and the icons of both windows by painting them
 * and looking at the pixels. One helper reduces an icon to the number of its opaque pixels and
 * their mean colour, enough to tell a green picture from a grey one; the other gives the 16-pixel
 * image, for exact comparison of what a window shows with what the picture list or the program
 * icon supplies. The tests that need windows build their own, so nothing carries over from one to
 * the next.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPushButton>

#include "connector_windows.h"
#include "ui/health_badge.h"
#include "ui/image_list.h"

namespace {

struct Paint {
    int opaquePixels = 0;
    int red = 0; // mean over the opaque pixels
    int green = 0;
    int blue = 0;
};

Paint paintOf(const QIcon& icon, int size) {
    const QImage image = icon.pixmap(QSize(size, size)).toImage();
    Paint paint;
    long long red = 0, green = 0, blue = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Pixels less than half opaque, such as soft edges, stay out of both the count and the
            // mean.
            if (pixel.alpha() < 128)
                continue;
            ++paint.opaquePixels;
            red += pixel.red();
            green += pixel.green();
            blue += pixel.blue();
        }
    }
    // An icon without an opaque pixel keeps its zeros instead of dividing by zero.
    if (paint.opaquePixels > 0) {
        paint.red = static_cast<int>(red / paint.opaquePixels);
        paint.green = static_cast<int>(green / paint.opaquePixels);
        paint.blue = static_cast<int>(blue / paint.opaquePixels);
    }
    return paint;
}

QImage imageOf(const QIcon& icon) {
    return icon.pixmap(QSize(16, 16)).toImage();
}

// Painting proves both that the resource reached this binary and that SVG can be drawn.
TEST(ButtonPictures, TheListHoldsRefreshConnectAndSettingsPaintedAtOneAndTwoTimesScale) {
    struct Case {
        int index;
        const char* name;
        bool green; // otherwise grey
    };
    const Case cases[] = {
        {ImageList1::Refresh, "refresh", true},
        {ImageList1::Connect, "connect", true},
        {ImageList1::Settings, "settings", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ImageList1::pictureName(c.index), QString::fromLatin1(c.name));
        for (int size : {16, 32}) {
            SCOPED_TRACE(size);
            const QIcon picture = ImageList1::picture(c.index);
            // A QIcon does not enlarge a raster picture, so one kept at 16 pixels alone would come
            // back too small for 32.
            EXPECT_EQ(picture.pixmap(QSize(size, size)).size(), QSize(size, size));
            const Paint paint = paintOf(picture, size);
            // More than an eighth of the square: over 32 of 256 pixels at size 16, over 128 of
            // 1024 at size 32.
            EXPECT_GT(paint.opaquePixels, size * size / 8);
            if (c.green) {
                EXPECT_GT(paint.green, paint.red + 40);
                EXPECT_GT(paint.green, paint.blue + 40);
            } else {
                EXPECT_NEAR(paint.red, paint.green, 12);
                EXPECT_NEAR(paint.green, paint.blue, 12);
            }
        }
    }
    EXPECT_TRUE(ImageList1::picture(ImageList1::Count).isNull());
}

TEST(ButtonPictures, EachButtonShowsItsPictureAtSixteenPixels) {
    ConnectorWindows windows;
    const Tfr_main& window = *windows.fr_main;
    const std::pair<const QPushButton*, int> buttons[] = {
        {window.Button_Refresh, ImageList1::Refresh},
        {window.Button_Connect, ImageList1::Connect},
        {window.Button_Settings, ImageList1::Settings},
    };
    for (const auto& [button, index] : buttons) {
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_EQ(button->iconSize(), QSize(16, 16));
        EXPECT_EQ(imageOf(button->icon()), imageOf(ImageList1::picture(index)));
    }
    EXPECT_TRUE(window.Button_Settings->text().isEmpty());
}

// The main window's icon carries the health badge, grey before the first connection.
TEST(ButtonPictures, BothWindowsShowTheProgramsOwnIcon) {
    ConnectorWindows windows;
    // Two empty images compare equal, so the icon must first be known to paint, here over 256 of
    // its 1024 pixels.
    EXPECT_GT(paintOf(programIcon(), 32).opaquePixels, 32 * 32 / 4);
    EXPECT_EQ(imageOf(windows.fr_main->windowIcon()),
              imageOf(badgedIcon(programIcon(), HealthColour::Grey)));
    EXPECT_EQ(imageOf(windows.fr_names->windowIcon()), imageOf(programIcon()));
}

} // namespace
