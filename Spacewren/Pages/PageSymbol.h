#pragma once

#include <QColor>
#include <QWidget>

#include <string>

namespace Spacewren {

// A system symbol in one colour, drawn centred in a fixed frame.
class PageSymbol : public QWidget {
    Q_OBJECT

  public:
    PageSymbol(std::string symbol, const QColor& color, double pointSize, QSize frame,
               QWidget* parent = nullptr);

    const std::string& symbol() const { return symbol_; }
    const QColor& color() const { return color_; }

    QSize sizeHint() const override { return frame_; }
    QSize minimumSizeHint() const override { return frame_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::string symbol_;
    QColor color_;
    double pointSize_;
    QSize frame_;
};

// Draws `symbol` in `color`, `pointSize` tall, centred in `rect`.
void paintSymbol(QPainter& painter, const QRectF& rect, const std::string& symbol, const QColor& color,
                 double pointSize);

} // namespace Spacewren
