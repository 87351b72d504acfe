#pragma once

#include <QAbstractButton>
#include <QVariantAnimation>

#include <functional>

class QPainter;

namespace Spacewren {

// A 16-pt tri-state check box. It only shows its state and forwards clicks to its action; the owner changes
// the state.
class CheckBox : public QAbstractButton {
    Q_OBJECT

  public:
    enum class State { off, on, mixed };

    CheckBox(State state, const QString& label, std::function<void()> action, QWidget* parent = nullptr);

    void setState(State state);
    State state() const { return state_; }
    // "checked", "unchecked" or "mixed".
    QString accessibilityValue() const;
    // 0 … 1: how far the fill has come toward the current state (eases out over 0.12 s).
    double fillProgress() const { return fill_; }

    // Draws a box in `state` with its fill `fill` (0 … 1) at `origin`: what the widget draws, for views that
    // paint many boxes themselves (virtualised lists).
    static void paint(QPainter& painter, QPointF origin, State state, double fill, bool enabled, qreal ratio);

    QSize sizeHint() const override { return {16, 16}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    State state_;
    double fill_;
    std::function<void()> action_;
    QVariantAnimation animation_;
};

} // namespace Spacewren
