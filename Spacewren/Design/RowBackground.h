#pragma once

#include <QVariantAnimation>
#include <QWidget>

#include <optional>

namespace Spacewren {

// A container that lays a rounded white highlight behind its content while the pointer is over it. With an
// animation length the highlight eases in and out; without one it switches at once.
class RowBackground : public QWidget {
    Q_OBJECT

  public:
    RowBackground(double radius, double opacity, std::optional<double> animationSeconds,
                  QWidget* parent = nullptr);

    bool isHovering() const { return hovering_; }
    // The white opacity drawn now.
    double highlightOpacity() const { return opacity_ * progress_; }
    // Sets the hover state as the pointer would.
    void setHovering(bool hovering);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    virtual void hoverChanged(bool) {}

  private:
    double radius_;
    double opacity_;
    std::optional<double> animationSeconds_;
    bool hovering_ = false;
    double progress_ = 0;
    QVariantAnimation animation_;
};

} // namespace Spacewren
