#pragma once

#include <QColor>
#include <QWidget>

class QPainter;

namespace Spacewren {

// A row of 14 small cells lighting up as a share of a scale: nothing for 0 or less, one cell for any positive
// share, all 14 from 1 (a share outside 0 … 1 is clamped; one that is not a number lights nothing).
class PixelMeter : public QWidget {
    Q_OBJECT

  public:
    static constexpr int cells = 14;

    PixelMeter(double fraction, const QColor& color, QWidget* parent = nullptr);

    void setFraction(double fraction);
    double fraction() const { return fraction_; }
    const QColor& color() const { return color_; }
    int litCells() const { return litCells(fraction_); }

    static int litCells(double fraction);
    // Draws the meter's cells with their top-left corner at `origin` (lists that paint rows use it).
    static void paint(QPainter& painter, QPointF origin, double fraction, const QColor& color);

    QSize sizeHint() const override { return {62, 9}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    double fraction_;
    QColor color_;
};

} // namespace Spacewren
