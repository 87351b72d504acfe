#pragma once

#include <QIconEngine>
#include <QString>

#include <memory>

class QSvgRenderer;

namespace Spacewren {

// Draws the application's SVG icon as Qt's SVG icon engine does, pixel for pixel, but without its plugin and
// only when a size is asked for: the sizes a window's icon is made of and the sidebar's brand come drawn from
// the build, so making the first window draws nothing.
class ApplicationIconEngine : public QIconEngine {
  public:
    explicit ApplicationIconEngine(QString svgPath);
    ~ApplicationIconEngine() override;

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QString key() const override;
    QIconEngine* clone() const override;
    bool isNull() override;

  private:
    QSize drawnSize(const QSize& size);
    QImage draw(const QSize& size);

    QString svgPath_;
    // Read on the first size not drawn at build time.
    std::unique_ptr<QSvgRenderer> renderer_;
};

} // namespace Spacewren
