/*
 * Follows a click on the settings page's setup button through to the model: onboarding is stored
 * as completed and the model set to accessOnly beforehand, so the full flow at the end can come
 * from nothing but the click.
 */
#include "../Model/ModelFixture.h"

#include "Spacewren/Pages/SettingsPage.h"
#include "Spacewren/Shell/PageFactory.h"

#include <QAbstractButton>

#include <memory>

namespace {

class SettingsPageFactory : public TestSupport::ModelFixture {};

TEST_F(SettingsPageFactory, ShowSetupAgainAsksForTheFullOnboardingEvenWhenItWasCompleted) {
    auto& model = make();
    settings->setOnboardingCompleted(true);
    model.setOnboarding(Spacewren::Onboarding::accessOnly);
    std::unique_ptr<QWidget> page(Spacewren::makePage(Spacewren::AppSection::settings, model, nullptr));
    auto* settingsPage = qobject_cast<Spacewren::SettingsPage*>(page.get());
    ASSERT_NE(settingsPage, nullptr);
    settingsPage->showSetupButton()->click();
    EXPECT_EQ(model.onboarding(), Spacewren::Onboarding::full);
}

} // namespace
