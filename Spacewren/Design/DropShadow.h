#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QWidget>

namespace Spacewren {

// The shadow a floating panel casts, painted by a view of its own under the panel (its sibling) from an
// image made once per size. A graphics effect on the panel itself would draw the panel into a fresh image
// and blur it again at every frame of anything animating inside it. It follows the panel's place, size and
// visibility, and goes with it.
class DropShadow : public QWidget {
    Q_OBJECT

  public:
    // `radius`: the blur of the shadow in points; `corner`: the panel's corner radius; `offset`: how far
    // the shadow lies from the panel.
    DropShadow(QWidget* panel, QColor color, double radius, double corner, QPointF offset);

    double opacity() const { return opacity_; }
    // Fades the shadow with its panel.
    void setOpacity(double opacity);
    // How many times the shadow's image was made (once per size of the panel).
    int renders() const { return renders_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void follow();
    int margin() const;

    QPointer<QWidget> panel_;
    QColor color_;
    double radius_;
    double corner_;
    QPointF offset_;
    double opacity_ = 1;
    QImage image_;
    int renders_ = 0;
};

} // namespace Spacewren
