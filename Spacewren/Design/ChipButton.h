#pragma once

#include "Spacewren/Design/ChipStyle.h"

#include <QAbstractButton>

namespace Spacewren {

// A button drawn in `ChipStyle`; its whole capsule takes clicks, also where the fill is clear.
class ChipButton : public QAbstractButton {
    Q_OBJECT

  public:
    ChipButton(const QString& label, bool isOn, QWidget* parent = nullptr);

    void setOn(bool isOn);
    bool isOn() const { return style_.isOn; }

    QSize sizeHint() const override { return ChipStyle::sizeFor(text()); }
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    ChipStyle style_;
};

} // namespace Spacewren
