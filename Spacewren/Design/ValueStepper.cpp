/*
 * Shows a number as text beside two painted buttons. Clicks, keys and requests from assistive
 * technology all go through `step`, which keeps the result in the range, calls `setValue` to
 * refresh the display and then tells `onChange_`. Calling `setValue` directly refreshes the
 * display without `onChange_`, so an owner can put a value in without hearing it back.
 */
#include "Spacewren/Design/ValueStepper.h"

#include "Spacewren/Design/AccessibleRows.h"
#include "Spacewren/Design/FocusRing.h"
#include "Spacewren/Design/TextStyle.h"
#include "Spacewren/Design/Theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include <algorithm>

namespace Spacewren {

namespace {

class StepButton : public QAbstractButton {
  public:
    StepButton(bool up, const QString& name) : up_(up) {
        setAccessibleName(name);
        setFixedSize(22, 20);
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
        // The stepper around it takes the keyboard; a click does not move it.
        setFocusPolicy(Qt::NoFocus);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        painter.fillPath(path, underMouse() && isEnabled() ? Theme::controlHover() : Theme::control());
        QColor color = Theme::text();
        if (!isEnabled()) {
            color.setAlphaF(0.3);
        }
        painter.setPen(QPen(color, 1.5, Qt::SolidLine, Qt::RoundCap));
        // For the fixed 22 by 20 size the centre is (11, 10), so the bar runs from x = 7 to 15;
        // the second stroke turns the minus into a plus.
        const QPointF c = QRectF(rect()).center();
        painter.drawLine(c - QPointF(4, 0), c + QPointF(4, 0));
        if (up_) {
            painter.drawLine(c - QPointF(0, 4), c + QPointF(0, 4));
        }
    }

  private:
    bool up_;
};

} // namespace

ValueStepper::ValueStepper(double value, double low, double high, std::function<QString(double)> text,
                           std::function<void(double)> onChange, QWidget* parent)
    : QWidget(parent), value_(value), low_(low), high_(high), text_(std::move(text)),
      onChange_(std::move(onChange)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    label_ = styledLabel(QString(), systemFont(13.5), Theme::textSecondary());
    layout->addWidget(label_, 0, Qt::AlignVCenter);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    // Both buttons are created without a parent; adding their row to this widget's layout makes
    // this widget their owner.
    down_ = new StepButton(false, tr("Decrement"));
    up_ = new StepButton(true, tr("Increment"));
    // The value is the spin button's own; its label is not read beside it.
    hideFromAccessibility(label_);
    // Assistive technology sets an absolute value. Passing the difference to `step` gives it the
    // same clamping and `onChange_` call as a click: at 20, a request for 25 becomes `step(5)`.
    makeSpinAccessible(this, {[this] { return value_; }, low_, high_, [this] { return this->text(); },
                              [this](double value) { step(value - value_); }});
    setFocusPolicy(Qt::TabFocus);
    FocusRing::setRadius(this, 8);
    buttons->addWidget(down_);
    buttons->addWidget(up_);
    layout->addLayout(buttons);
    connect(down_, &QAbstractButton::clicked, this, [this] { step(-1); });
    connect(up_, &QAbstractButton::clicked, this, [this] { step(1); });
    // `value_` already holds this value, so the call fills in the text and button states without
    // announcing a change.
    setValue(value);
}

void ValueStepper::setValue(double value) {
    const bool changed = value != value_;
    value_ = value;
    label_->setText(text());
    // A reader on a button hears the value it just changed.
    down_->setAccessibleDescription(text());
    up_->setAccessibleDescription(text());
    // A button is disabled once its end of the range is reached, so at `low_` only the increment
    // can be pressed.
    down_->setEnabled(value_ > low_);
    up_->setEnabled(value_ < high_);
    if (changed) {
        // A reader on the stepper says the new value, whatever changed it.
        announceValueChange(this);
    }
}

void ValueStepper::keyPressEvent(QKeyEvent* event) {
    // Keypad keys carry their own modifier and still count. Combinations such as Ctrl+Up are left
    // to the base class.
    if (event->modifiers() & ~Qt::KeypadModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    // The keys of a spin button: a page is ten steps, Home and End the ends of the range.
    switch (event->key()) {
    case Qt::Key_Up:
        step(1);
        break;
    case Qt::Key_Down:
        step(-1);
        break;
    case Qt::Key_PageUp:
        step(pageSteps);
        break;
    case Qt::Key_PageDown:
        step(-pageSteps);
        break;
    case Qt::Key_Home:
        // The distance to the end is passed as a delta: from 30 with a low end of 0 this is
        // `step(-30)`.
        step(low_ - value_);
        break;
    case Qt::Key_End:
        step(high_ - value_);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void ValueStepper::setSettingName(const QString& name) {
    setAccessibleName(name);
    down_->setAccessibleName(
        tr("Decrement %1", "Stepper button, accessibility; the setting's label").arg(name));
    up_->setAccessibleName(
        tr("Increment %1", "Stepper button, accessibility; the setting's label").arg(name));
}

QString ValueStepper::text() const {
    return text_ ? text_(value_) : QString::number(value_);
}

void ValueStepper::step(double delta) {
    // With a high end of 100, Page Up from 95 reaches 105 and is cut to 100. `std::clamp` needs
    // `low_` to be no greater than `high_`.
    const double next = std::clamp(value_ + delta, low_, high_);
    // A step against an end of the range changes nothing, so `onChange_` stays silent.
    if (next == value_) {
        return;
    }
    // The value is stored first, so a callback that reads `value()` sees the new one.
    setValue(next);
    if (onChange_) {
        onChange_(next);
    }
}

} // namespace Spacewren
