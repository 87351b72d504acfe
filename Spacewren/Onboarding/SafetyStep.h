#pragma once

#include "Spacewren/Onboarding/StepLayout.h"

#include <string>
#include <vector>

namespace Spacewren {

// The second page of the onboarding: the kinds of folders Spacewren never touches.
class SafetyStep : public StepLayout {
    Q_OBJECT

  public:
    struct Shield {
        std::string symbol;
        QString title;
    };

    explicit SafetyStep(OnboardingFooter* footer, QWidget* parent = nullptr);

    // The cells of the grid, in order; the titles in the current language.
    const std::vector<Shield>& shields() const { return shields_; }
    // The grid's cells, left to right and top to bottom.
    const std::vector<QWidget*>& cells() const { return cells_; }

  private:
    std::vector<Shield> shields_;
    std::vector<QWidget*> cells_;
};

} // namespace Spacewren
