// ivora-render-icon SVG PNG SIZE: draws the program's vector icon as a square
// PNG of SIZE pixels, for the icon theme of the installed program.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <iostream>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (argc != 4) {
        std::cerr << "usage: ivora-render-icon SVG PNG SIZE\n";
        return 2;
    }
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    const int size = QString(argv[3]).toInt();
    if (!renderer.isValid() || size <= 0) {
        std::cerr << "ivora-render-icon: cannot draw " << argv[1] << " at size " << argv[3] << "\n";
        return 1;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    if (!image.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::cerr << "ivora-render-icon: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
