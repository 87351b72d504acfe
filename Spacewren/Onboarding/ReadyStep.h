#pragma once

#include "Spacewren/Onboarding/StepLayout.h"

namespace Spacewren {

// The last page of the full onboarding, leading into the first scan.
class ReadyStep : public StepLayout {
    Q_OBJECT

  public:
    explicit ReadyStep(OnboardingFooter* footer, QWidget* parent = nullptr);
};

} // namespace Spacewren
