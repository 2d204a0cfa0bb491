// Renders the program's SVG picture as a square PNG for the icon theme, at build time, so
// that the PNG sizes always match the one drawing.
//
//   mondrel_render_icon SVG SIZE PNG

#include <cstdio>

#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QString>

int main(int argc, char* argv[]) {
    if (argc != 4) {
        std::fputs("Aufruf: mondrel_render_icon SVG GRÖSSE PNG\n", stderr);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    const QGuiApplication application(qtArgc, argv);

    const int size = QString::fromLocal8Bit(argv[2]).toInt();
    QImageReader reader(QString::fromLocal8Bit(argv[1]));
    reader.setScaledSize(QSize(size, size));
    const QImage image = reader.read().convertToFormat(QImage::Format_ARGB32);
    if (size <= 0 || image.isNull() || image.size() != QSize(size, size) ||
        !image.save(QString::fromLocal8Bit(argv[3]), "PNG")) {
        std::fprintf(stderr, "mondrel_render_icon: %s in %d Pixeln: %s\n", argv[1], size,
                     reader.errorString().toUtf8().constData());
        return 1;
    }
    return 0;
}
