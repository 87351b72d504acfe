#pragma once

#include "Spacewren/Design/Transition.h"

#include <QWidget>

namespace Spacewren {

// The onboarding's step dots: one per step, the current one long and blue. A flow of one step shows none.
class StepIndicator : public QWidget {
    Q_OBJECT

  public:
    StepIndicator(int count, int current, QWidget* parent = nullptr);

    int count() const { return count_; }
    int current() const { return current_; }
    // Drawn at all: more than one step.
    bool isDrawn() const { return count_ > 1; }
    // The x-extent of each dot, left to right, as drawn now.
    std::vector<QRectF> dotRects() const;
    // Plays the move of the long dot from `previous` to the current step, with a critically damped spring.
    void animateFrom(int previous);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int count_;
    int current_;
    int previous_ = -1;
    Transition move_{this, 1, [this](double) { update(); }};
};

} // namespace Spacewren
