#pragma once

#include "Spacewren/Onboarding/StepLayout.h"

namespace Spacewren {

class SampleBarWindow;

// The first page of the onboarding: what Spacewren does, over a sample disk bar and three feature rows.
class WelcomeStep : public StepLayout {
    Q_OBJECT

  public:
    explicit WelcomeStep(OnboardingFooter* footer, QWidget* parent = nullptr);

    // Room kept between the last feature line and the footer.
    static constexpr int footGap = 20;

    // The decoration in the top trailing corner (it takes no clicks).
    QWidget* decoration() const { return decoration_; }
    // The rows of the sample bar now: all sixteen where the card has room.
    int barRows() const;
    // The last feature row, above the footer.
    QWidget* lastFeature() const { return lastFeature_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    // Where the texts take more room than the card was measured with, the bar gives up rows, so that the
    // foot keeps its gap and no text is cut.
    void fitBar();

    QWidget* decoration_;
    SampleBarWindow* barWindow_ = nullptr;
    QWidget* lastFeature_ = nullptr;
};

} // namespace Spacewren
