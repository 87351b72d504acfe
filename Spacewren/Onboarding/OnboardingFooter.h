#pragma once

#include <QWidget>

#include <functional>
#include <vector>

class QAbstractButton;

namespace Spacewren {

class StepIndicator;

// The bottom row of an onboarding page: the step dots, then on the right "Skip intro", "Back" and the page's
// primary buttons. Return presses `defaultButton`, Escape presses "Back" (the flow installs both keys).
class OnboardingFooter : public QWidget {
    Q_OBJECT

  public:
    // `primary` are the page's own buttons, left to right; `defaultButton` is the one Return presses.
    OnboardingFooter(StepIndicator* indicator, std::function<void()> back, std::function<void()> skip,
                     std::vector<QAbstractButton*> primary, QAbstractButton* defaultButton,
                     QWidget* parent = nullptr);

    StepIndicator* indicator() const { return indicator_; }
    QAbstractButton* backButton() const { return back_; }
    QAbstractButton* skipButton() const { return skip_; }
    QAbstractButton* defaultButton() const { return default_; }
    const std::vector<QAbstractButton*>& primaryButtons() const { return primary_; }

  private:
    StepIndicator* indicator_;
    QAbstractButton* back_ = nullptr;
    QAbstractButton* skip_ = nullptr;
    QAbstractButton* default_;
    std::vector<QAbstractButton*> primary_;
};

} // namespace Spacewren
