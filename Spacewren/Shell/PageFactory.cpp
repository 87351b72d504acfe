#include "Spacewren/Shell/PageFactory.h"

#include "Spacewren/Model/AppModel.h"
#include "Spacewren/Pages/AutopilotPage.h"
#include "Spacewren/Pages/CandidatesPage.h"
#include "Spacewren/Pages/CloudPage.h"
#include "Spacewren/Pages/LargeFilesPage.h"
#include "Spacewren/Pages/OverviewPage.h"
#include "Spacewren/Pages/TrashPage.h"
#include "Spacewren/Shell/PlaceholderPage.h"
#include "Spacewren/Shell/SettingsPage.h"

namespace Spacewren {

// One case per section, each on lines of its own.
QWidget* makePage(AppSection section, AppModel& model, QWidget* parent) {
    switch (section) {
    case AppSection::overview:
        return new OverviewPage(model, parent);

    case AppSection::autopilot:
        return new AutopilotPage(model, model.settings(), parent);

    case AppSection::junk:
    case AppSection::installers:
    case AppSection::developer:
    case AppSection::leftovers:
        return new CandidatesPage(model, section, parent);

    case AppSection::trash:
        return new TrashPage(model, parent);

    case AppSection::largeFiles:
        return new LargeFilesPage(model, parent);

    case AppSection::duplicates:
        return makePlaceholderPage(section, parent);

    case AppSection::folders:
        return makePlaceholderPage(section, parent);

    case AppSection::simulators:
        return makePlaceholderPage(section, parent);

    case AppSection::cloud:
        return new CloudPage(model, parent);

    case AppSection::systemData:
        return makePlaceholderPage(section, parent);

    case AppSection::uninstaller:
        return makePlaceholderPage(section, parent);

    case AppSection::history:
        return makePlaceholderPage(section, parent);

    case AppSection::settings:
        return new SettingsPage(
            model.settings(), [&model] { model.setOnboarding(Onboarding::full); }, parent);
    }
    (void)model;
    return makePlaceholderPage(section, parent);
}

} // namespace Spacewren
