#pragma once

#include "Spacewren/Design/MeasuredWidth.h"

#include <QAbstractButton>
#include <QVariantAnimation>

#include <string>

namespace Spacewren {

// The common ground of the three button looks: label (with an optional symbol before it), hover and press
// states that ease in and out, and the whole rectangle as the hit area. Each look paints itself.
class ThemedButton : public QAbstractButton {
    Q_OBJECT

  public:
    explicit ThemedButton(const QString& text, QWidget* parent = nullptr);

    // A symbol of the SymbolRegistry drawn before the label in the label's colour; empty for none.
    void setSymbol(const std::string& name);
    const std::string& symbol() const { return symbol_; }

    bool isHovering() const { return hovering_; }
    // 0 … 1 while the hover and press animations run.
    double hoverProgress() const { return hover_; }
    double pressProgress() const { return press_; }

    // Sets the hover state as the pointer would.
    void setHovering(bool hovering);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    // Seconds of the hover and press animations (0: the change shows at once).
    virtual double hoverSeconds() const = 0;
    virtual double pressSeconds() const = 0;
    // Space around the label, left/right and top/bottom.
    virtual QSize padding() const = 0;
    virtual QFont labelFont() const;

    // Draws the symbol and the label centred in `rect` in `color`.
    void paintLabel(QPainter& painter, const QRectF& rect, const QColor& color) const;
    // Scales the painter about the centre by 0.97 as the press animation goes.
    void applyPressScale(QPainter& painter) const;

    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    virtual void stateChanged() {}

  private:
    void animate(QVariantAnimation& animation, double& value, double target, double seconds);

    std::string symbol_;
    MeasuredWidth label_;
    bool hovering_ = false;
    double hover_ = 0;
    double press_ = 0;
    QVariantAnimation hoverAnimation_;
    QVariantAnimation pressAnimation_;
};

// The neutral rounded button: 15-pt medium label on a soft fill that brightens under the pointer.
class PillButton : public ThemedButton {
    Q_OBJECT

  public:
    using ThemedButton::ThemedButton;

  protected:
    double hoverSeconds() const override { return 0.12; }
    double pressSeconds() const override { return 0.12; }
    QSize padding() const override { return {14, 8}; }
    QFont labelFont() const override;
    void paintEvent(QPaintEvent* event) override;
};

// The bright call to action in an accent colour, with dark text and a coloured shadow.
class AccentButton : public ThemedButton {
    Q_OBJECT

  public:
    AccentButton(const QString& text, std::uint32_t hex, QWidget* parent = nullptr);

    std::uint32_t hex() const { return hex_; }
    // The shadow as drawn now: its colour (clear when disabled) and blur radius.
    QColor shadowColor() const;
    double shadowRadius() const;

  protected:
    double hoverSeconds() const override { return 0.15; }
    double pressSeconds() const override { return 0.12; }
    QSize padding() const override { return {16, 9}; }
    QFont labelFont() const override;
    void paintEvent(QPaintEvent* event) override;
    void stateChanged() override;

  private:
    std::uint32_t hex_;
};

// A bare label that lights up under the pointer; no fill, no padding.
class QuietButton : public ThemedButton {
    Q_OBJECT

  public:
    using ThemedButton::ThemedButton;

    // The opacity the label is drawn at: 0.5 disabled, 0.7 pressed, else 1.
    double labelOpacity() const;

  protected:
    double hoverSeconds() const override { return 0.12; }
    double pressSeconds() const override { return 0; }
    QSize padding() const override { return {0, 0}; }
    void paintEvent(QPaintEvent* event) override;
};

} // namespace Spacewren
