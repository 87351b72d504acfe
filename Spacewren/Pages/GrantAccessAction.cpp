/*
 * Opens the privacy settings through the model's hooks, then puts the model into its access-only
 * onboarding state.
 */
#include "Spacewren/Pages/GrantAccessAction.h"

#include "Spacewren/Model/AppModel.h"

namespace Spacewren {

void grantAccessAction(AppModel& model) {
    model.hooks().openPrivacySettings(QStringLiteral("FullDiskAccess"));
    model.setOnboarding(Onboarding::accessOnly);
}

} // namespace Spacewren
