#pragma once

#include "Spacewren/Design/AccessibleRows.h"
#include "Spacewren/Design/MeasuredWidth.h"
#include "Spacewren/Design/Transition.h"

#include <QColor>
#include <QWidget>

class QFontMetricsF;

namespace Spacewren {

// One line of text that gives way when squeezed, eliding where it is told to. With the numeric transition on,
// a new text rolls in from below while the old one rolls out upward (the nearest Qt look to rolling digits).
// Assistive technology reads the whole text.
class ElidedLabel : public QWidget, public PaintedText {
    Q_OBJECT

  public:
    ElidedLabel(const QString& text, const QFont& font, const QColor& color,
                Qt::TextElideMode mode = Qt::ElideRight, QWidget* parent = nullptr);

    void setText(const QString& text);
    void setColor(const QColor& color);
    void setNumericTransition(bool on) { numeric_ = on; }
    // The spring the digits roll with (response 0.5 s, damping fraction 0.85 unless set).
    void setRollSpring(double response, double dampingFraction) {
        rollResponse_ = response;
        rollDamping_ = dampingFraction;
    }
    void setAlignment(Qt::Alignment alignment);
    // Keeps the text at its full width: it is never squeezed.
    void setIdealSize(bool ideal);

    const QString& text() const { return text_; }
    QString accessibleText() const override { return text_; }
    // Whether a new text is rolling in now.
    bool isRolling() const { return roll_.isRunning(); }
    // The text as drawn at the current width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    // `text` as drawn at the current width, and how wide that is.
    QString fitted(const QString& text, const QFontMetricsF& metrics, double* width = nullptr) const;

    QString text_;
    QString previous_;
    QColor color_;
    Qt::TextElideMode mode_;
    bool numeric_ = false;
    bool ideal_ = false;
    Qt::Alignment alignment_ = Qt::AlignLeft;
    double rollResponse_ = 0.5;
    double rollDamping_ = 0.85;
    Transition roll_{this, 1, [this](double) { update(); }};
    // The whole text, and the ellipsis alone.
    MeasuredWidth natural_;
    MeasuredWidth ellipsis_;
};

} // namespace Spacewren
