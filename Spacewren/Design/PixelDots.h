#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

#include <functional>

class QPainter;

namespace Spacewren {

// The opacity of dot `index` (0 to 2) at time `t` (seconds since 2001-01-01 UTC).
double dotOpacity(int index, bool reduceMotion, double t);

// Paints the three dots of one frame at the painter's origin.
void drawDots(QPainter& painter, const QColor& color, bool reduceMotion, double t);

// The "Measuring" indicator: three small squares that pulse one after the other, 12 frames a second; with
// reduced motion they stand still at 0.6.
class PixelDots : public QWidget {
    Q_OBJECT

  public:
    using Clock = std::function<double()>;

    explicit PixelDots(const QColor& color, QWidget* parent = nullptr);

    void setColor(const QColor& color);
    void setClock(Clock clock);
    const QColor& color() const { return color_; }
    bool isClockRunning() const { return timer_.isActive(); }

    QSize sizeHint() const override { return {17, 4}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    double now() const;

    QColor color_;
    Clock clock_;
    QTimer timer_;
};

} // namespace Spacewren
