#include "ui/image_list.h"

#include <array>

namespace {

// Drawn as vectors, so they stay crisp at every scale factor.
const std::array<const char*, ImageList1::Count> pictureNames = {"refresh", "connect", "settings"};

QString picturePath(const QString& name) {
    return QStringLiteral(":/pictures/") + name + QStringLiteral(".svg");
}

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
    return QIcon(picturePath(name));
}

} // namespace ImageList1

QIcon programIcon() {
    return QIcon(picturePath(QStringLiteral("program")));
}
