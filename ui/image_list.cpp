#include "ui/image_list.h"

#include <array>

namespace {

const std::array<const char*, ImageList1::Count> pictureNames = {"refresh", "connect", "settings"};

// Rendered at one and at two times scale, so they stay crisp on a high-resolution screen.
constexpr int pictureSizes[] = {16, 32};

} // namespace

namespace ImageList1 {

QString pictureName(int index) {
    if (index < 0 || index >= Count)
        return {};
    return QString::fromLatin1(pictureNames[static_cast<std::size_t>(index)]);
}

QIcon picture(int index) {
    const QString name = pictureName(index);
    if (name.isEmpty())
        return {};
    QIcon icon;
    for (const int size : pictureSizes)
        icon.addFile(QStringLiteral(":/pictures/%1-%2.png").arg(name).arg(size), QSize(size, size));
    return icon;
}

} // namespace ImageList1

QIcon programIcon() {
    return QIcon(QStringLiteral(":/pictures/program.ico"));
}
