/*
 * Maps a section to a newly built page and hands it the model or the parts of it that the page
 * works with. Four sections share one candidates page, which gets the section to tell them apart,
 * while the uninstaller is wired by hand from callbacks and signals. The lambdas here hold the
 * model by reference, so it must outlive the pages they are given to.
 */
#include "Spacewren/Shell/PageFactory.h"

#include "Spacewren/Model/AppModel.h"
#include "Spacewren/Pages/AutopilotPage.h"
#include "Spacewren/Pages/CandidatesPage.h"
#include "Spacewren/Pages/CloudPage.h"
#include "Spacewren/Pages/DuplicatesPage.h"
#include "Spacewren/Pages/FoldersPage.h"
#include "Spacewren/Pages/HistoryPageHost.h"
#include "Spacewren/Pages/LargeFilesPage.h"
#include "Spacewren/Pages/OverviewPage.h"
#include "Spacewren/Pages/SettingsPage.h"
#include "Spacewren/Pages/SimulatorsPage.h"
#include "Spacewren/Pages/SystemDataPage.h"
#include "Spacewren/Pages/TrashPage.h"
#include "Spacewren/Pages/UninstallPage.h"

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
        return new DuplicatesPage(model, model.duplicates(), parent);

    case AppSection::folders:
        return new FoldersPage(model, model.folderMap(), parent);

    case AppSection::simulators:
        return new SimulatorsPage(model, parent);

    case AppSection::cloud:
        return new CloudPage(model, parent);

    case AppSection::systemData:
        return new SystemDataPage(model, parent);

    case AppSection::uninstaller: {
        // The engine the model holds now; the page keeps using it for its life.
        DiskEngine* engine = &model.engine();
        // The page gets callbacks in place of the model. Listing the installed apps, finding
        // candidates and listing the running apps go to the captured engine; the stored app list,
        // the removal and the progress state go through the model.
        auto* page = new UninstallPage(
            [engine] { return engine->installedApps(); },
            {[&model] { return model.installedAppsList(); },
             [&model](const OptionalInstalledApps& apps) { model.setInstalledAppsList(apps); }},
            [engine](const WrenbaseDirect::InstalledApp& app) { return engine->uninstallCandidates(app); },
            [engine] { return engine->runningApps(); },
            [&model](const WrenbaseDirect::InstalledApp& app, const CandidateList& candidates) {
                return model.uninstallApp(app, candidates);
            },
            [&model] { return model.lastRemovalFailure(); }, [&model] { return model.isWorking(); },
            [&model] { return model.cleanTick(); }, parent);
        // These connections tell the page that values its callbacks read have changed: a new app
        // list calls appsChanged, a change of the working state or the clean tick calls refresh.
        // The page is the receiver, so Qt drops them when it is destroyed.
        QObject::connect(&model, &AppModel::installedAppsListChanged, page, &UninstallPage::appsChanged);
        QObject::connect(&model, &AppModel::isWorkingChanged, page, &UninstallPage::refresh);
        QObject::connect(&model, &AppModel::cleanTickChanged, page, &UninstallPage::refresh);
        return page;
    }

    case AppSection::history:
        return new HistoryPageHost(model, parent);

    case AppSection::settings:
        return new SettingsPage(
            model.settings(), [&model] { model.setOnboarding(Onboarding::full); }, parent);
    }
    // With no default in the switch, the compiler can warn about a new section that has no case.
    // Reaching this line with any other value is undefined behaviour.
    __builtin_unreachable(); // every section has its case above
}

} // namespace Spacewren
