#pragma once

#include "Spacewren/Model/Onboarding.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace Spacewren {

class AppSettings;
class StepLayout;
class Transition;

// The onboarding card's content: the pages of one variant (welcome, safety, access, ready; or access alone)
// with their footers, moving forward and back with a short slide. Finishing stores that onboarding was
// completed and then runs `onFinish`; the owner should delete the flow later (deleteLater), not inside
// that call.
class OnboardingFlow : public QWidget {
    Q_OBJECT

  public:
    enum class Step { welcome, safety, access, ready };

    // `start` may be a step the variant lacks; it is shown all the same, at position 0.
    OnboardingFlow(AppSettings& settings, std::vector<Step> steps, std::function<void()> onFinish, Step start,
                   QWidget* parent = nullptr);

    // The steps of a variant, and its card size in points.
    static std::vector<Step> stepsFor(Onboarding variant);
    static QSize cardSize(Onboarding variant);
    // The step named after "--onboarding-step=" ("welcome", "safety", "access", "ready").
    static std::optional<Step> stepNamed(const QString& name);
    // The step named by the first argument that begins with "--onboarding-step=", if it names one.
    static std::optional<Step> stepFromArguments(const QStringList& arguments);

    Step step() const { return step_; }
    bool movesForward() const { return forward_; }
    const std::vector<Step>& steps() const { return steps_; }
    // The index of the step's first occurrence in `steps`, 0 when absent.
    int position(Step step) const;
    StepLayout* page() const { return page_; }

    void advanceStep();
    void goBack();
    void skipIntro();
    void finishFlow();

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void setStep(Step step);
    static void retire(QWidget*& page);
    StepLayout* makePage();
    void pressDefault();
    // Puts the keyboard on the page's default button.
    void focusDefault();
    void pressBack();

    AppSettings& settings_;
    std::vector<Step> steps_;
    std::function<void()> onFinish_;
    Step step_;
    bool forward_ = true;
    StepLayout* page_ = nullptr;
    QWidget* leaving_ = nullptr;
    Transition* transition_ = nullptr;
};

} // namespace Spacewren
