#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QVariantAnimation>

namespace Spacewren {

// The one on/off switch: a rounded track, tinted when on, with a white knob that slides across. It only
// shows its state and reports a click through `flipped` with the state asked for; the owner stores it and
// calls `setOn`. The label is for accessibility only.
class SwitchToggle : public QAbstractButton {
    Q_OBJECT

  public:
    // The control sizes: `Regular` for a settings form, `Small` for list rows and cards.
    enum class Size { Small, Regular };

    // An invalid `tint` draws the switch in the success colour.
    SwitchToggle(bool isOn, const QString& label, Size size = Size::Regular, const QColor& tint = {},
                 QWidget* parent = nullptr);

    void setOn(bool isOn);
    bool isOn() const { return on_; }
    QColor tint() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  signals:
    // The user flipped the switch; `value` is what it would show.
    void flipped(bool value);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    bool on_;
    Size size_;
    QColor tint_;
    double position_;
    QVariantAnimation animation_;
};

} // namespace Spacewren
