// Renders the window's raster pictures from the SVG drawings, on Linux (the Windows build has
// no SVG support): each button picture as PNGs, the program's picture as a Windows icon file.
// tools/render_pictures.sh runs it over ui/pictures; the results are kept in the repository.
//
//   mondrel_render_pictures FOLDER

#include <cstdio>

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include "tools/pictures/picture_render.h"

namespace {

const char* const buttonPictures[] = {"refresh", "connect", "settings"};

bool write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool savePng(const QImage& image, const QString& path) {
    return !image.isNull() && image.save(path, "PNG");
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fputs("Aufruf: mondrel_render_pictures ORDNER\n", stderr);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    const QGuiApplication application(qtArgc, argv);
    const QDir folder(QString::fromLocal8Bit(argv[1]));

    for (const char* name : buttonPictures) {
        const QString svg = folder.filePath(QString::fromLatin1(name) + QStringLiteral(".svg"));
        for (const int size : buttonPictureSizes) {
            const QString png =
                folder.filePath(buttonPictureFileName(QString::fromLatin1(name), size));
            if (!savePng(renderPicture(svg, size), png)) {
                std::fprintf(stderr, "mondrel_render_pictures: %s in %d Pixeln nicht möglich\n",
                             svg.toUtf8().constData(), size);
                return 1;
            }
        }
    }
    std::vector<QImage> icon;
    for (const int size : programIconSizes) {
        icon.push_back(renderPicture(folder.filePath(QStringLiteral("program.svg")), size));
        if (icon.back().isNull()) {
            std::fprintf(stderr,
                         "mondrel_render_pictures: program.svg in %d Pixeln nicht möglich\n", size);
            return 1;
        }
    }
    if (!write(folder.filePath(QStringLiteral("program.ico")), iconFile(icon))) {
        std::fputs("mondrel_render_pictures: program.ico nicht geschrieben\n", stderr);
        return 1;
    }
    return 0;
}
