#pragma once

#include "Spacewren/Shell/StepLayout.h"

namespace Spacewren {

// The first page of the onboarding: what Spacewren does, over a sample disk bar and three feature rows.
class WelcomeStep : public StepLayout {
    Q_OBJECT

  public:
    explicit WelcomeStep(OnboardingFooter* footer, QWidget* parent = nullptr);

    // The decoration in the top trailing corner (it takes no clicks).
    QWidget* decoration() const { return decoration_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    QWidget* decoration_;
};

} // namespace Spacewren
