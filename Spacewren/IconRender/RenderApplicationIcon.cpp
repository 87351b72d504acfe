// Renders the application's SVG icon at the sizes the window system asks for when a window is made, and at
// the sidebar's brand (26 points, at one and two pixels per point), into a C++ source of premultiplied ARGB32
// pixels: the first window then shows its icons without parsing and drawing the SVG. Drawn as the SVG icon
// engine draws it, so the pixels are the same.
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgRenderer>
#include <QTextStream>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s ICON.svg OUTPUT.cpp\n", argv[0]);
        return 2;
    }
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    QSaveFile file(QString::fromLocal8Bit(argv[2]));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    QTextStream out(&file);
    out << "// Generated from the application's SVG icon at build time; do not edit.\n"
           "#include \"Spacewren/Design/PrerenderedApplicationIcon.h\"\n\n"
           "namespace Spacewren {\n\nnamespace {\n\n";
    const int sides[] = {16, 26, 32, 52, 64, 128};
    for (const int side : sides) {
        QSize size = renderer.defaultSize();
        size.scale(QSize(side, side), Qt::KeepAspectRatio);
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(0x00000000);
        QPainter painter(&image);
        renderer.render(&painter);
        painter.end();
        out << "const std::uint32_t applicationIconPixels" << side << "[] = {";
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                out << ((x + y * image.width()) % 8 == 0 ? "\n    " : " ") << "0x"
                    << QString::number(line[x], 16).rightJustified(8, QLatin1Char('0')) << "u,";
            }
        }
        out << "\n};\n\n";
    }
    out << "const PrerenderedApplicationIcon applicationIcons[] = {\n";
    for (const int side : sides) {
        QSize size = renderer.defaultSize();
        size.scale(QSize(side, side), Qt::KeepAspectRatio);
        out << "    {" << side << ", " << size.width() << ", " << size.height() << ", applicationIconPixels"
            << side << "},\n";
    }
    out << "};\n\n} // namespace\n\n"
           "std::span<const PrerenderedApplicationIcon> prerenderedApplicationIcons() {\n"
           "    return applicationIcons;\n}\n\n"
           "QSize applicationIconSvgSize() {\n"
        << "    return QSize(" << renderer.defaultSize().width() << ", " << renderer.defaultSize().height()
        << ");\n}\n\n} // namespace Spacewren\n";
    out.flush();
    return file.commit() ? 0 : 1;
}
