#pragma once

#include <QColor>
#include <QWidget>

class QPainter;

namespace Spacewren {

// The frame of a card: a rounded rectangle (radius 12) in the card colour behind the content and a 1-point
// outline in `stroke` over it.
class CardFrame : public QWidget {
    Q_OBJECT

  public:
    CardFrame(QWidget* content, const QColor& stroke, QWidget* parent = nullptr);
    QWidget* content() const { return content_; }
    const QColor& stroke() const { return stroke_; }
    void setStroke(const QColor& stroke);

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* content_;
    QColor stroke_;
    class Outline;
    Outline* outline_;
};

// `content` framed as a card; the frame takes ownership of it.
CardFrame* card(QWidget* content, const QColor& stroke);

// Fills `path` with the success green at `opacity` in a layer of its own, blurred by `radius` points, and
// composites the layer back: the glow under the freed cells.
void fillWithGlow(QPainter& painter, const QPainterPath& path, double radius, double opacity);
// The same glow in any colour (its own opacity included).
void fillWithGlow(QPainter& painter, const QPainterPath& path, double radius, const QColor& color);

} // namespace Spacewren
