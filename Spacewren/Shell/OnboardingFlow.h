/*
 * Declares a widget that holds the caller's list of steps, the current one and a finishing
 * callback; the start step need not be the first in the list, and the steps before it are then not
 * shown.
 */
#pragma once

#include <QWidget>

#include <functional>
#include <vector>

class QLabel;

namespace Spacewren {

class AppSettings;

// The onboarding card's content: its steps one after another, then `onFinish`.
class OnboardingFlow : public QWidget {
    Q_OBJECT

  public:
    enum class Step { welcome, safety, access, ready };

    OnboardingFlow(AppSettings& settings, std::vector<Step> steps, std::function<void()> onFinish, Step start,
                   QWidget* parent = nullptr);

    Step step() const { return step_; }

  private:
    void showStep();
    void advance();

    AppSettings& settings_;
    std::vector<Step> steps_;
    std::function<void()> onFinish_;
    Step step_;
    QLabel* title_;
};

} // namespace Spacewren
