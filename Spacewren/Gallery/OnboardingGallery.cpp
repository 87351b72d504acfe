// Every step of the full onboarding and the access-only card, at the card sizes of the main window, with Full
// Disk Access missing and present.
#include "Spacewren/Design/PanelPainting.h"
#include "Spacewren/Design/Theme.h"
#include "Spacewren/Gallery/Gallery.h"
#include "Spacewren/Gallery/Still.h"
#include "Spacewren/Onboarding/FullDiskAccess.h"
#include "Spacewren/Onboarding/OnboardingFlow.h"
#include "Spacewren/Services/AppSettings.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace Spacewren::Gallery {

// Named for this file: the gallery's files are compiled together.
namespace onboardingGallery {

using Step = OnboardingFlow::Step;

// The raised card the main window draws around the flow; it owns the settings the flow writes to.
class OnboardingCard : public QWidget {
  public:
    OnboardingCard(Onboarding variant, Step start, bool access) {
        setFullDiskAccessProbe([access] { return access; });
        settings_ = new AppSettings(
            Platform::UserDefaults::inMemory(), [] { return std::vector<std::string>{}; }, nullptr,
            "/nonexistent", this);
        setFixedSize(OnboardingFlow::cardSize(variant));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new OnboardingFlow(
            *settings_, OnboardingFlow::stepsFor(variant), [] {}, start));
    }
    ~OnboardingCard() override { setFullDiskAccessProbe({}); }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paintPanel(painter, rect(), 14, Theme::raised(), Theme::overlayStroke());
    }

  private:
    AppSettings* settings_;
};

std::unique_ptr<QWidget> card(Onboarding variant, Step start, bool access = false) {
    return still(new OnboardingCard(variant, start, access));
}

const Registration welcome{"onboarding-welcome", [] { return card(Onboarding::full, Step::welcome); }};
const Registration safety{"onboarding-safety", [] { return card(Onboarding::full, Step::safety); }};
const Registration access{"onboarding-access", [] { return card(Onboarding::full, Step::access); }};
const Registration accessOn{"onboarding-access-granted",
                            [] { return card(Onboarding::full, Step::access, true); }};
const Registration ready{"onboarding-ready", [] { return card(Onboarding::full, Step::ready); }};
const Registration accessOnly{"onboarding-access-only",
                              [] { return card(Onboarding::accessOnly, Step::access); }};
const Registration accessOnlyOn{"onboarding-access-only-granted",
                                [] { return card(Onboarding::accessOnly, Step::access, true); }};

} // namespace onboardingGallery

} // namespace Spacewren::Gallery
