#include "Spacewren/Shell/PageFactory.h"

#include "Spacewren/Model/AppModel.h"
#include "Spacewren/Pages/DuplicatesPage.h"
#include "Spacewren/Pages/FoldersPage.h"
#include "Spacewren/Pages/HistoryPageHost.h"
#include "Spacewren/Shell/PlaceholderPage.h"

namespace Spacewren {

// One case per section, each on lines of its own.
QWidget* makePage(AppSection section, AppModel& model, QWidget* parent) {
    switch (section) {
    case AppSection::overview:
        return makePlaceholderPage(section, parent);

    case AppSection::autopilot:
        return makePlaceholderPage(section, parent);

    case AppSection::junk:
    case AppSection::installers:
    case AppSection::developer:
    case AppSection::leftovers:
        return makePlaceholderPage(section, parent);

    case AppSection::trash:
        return makePlaceholderPage(section, parent);

    case AppSection::largeFiles:
        return makePlaceholderPage(section, parent);

    case AppSection::duplicates:
        return new DuplicatesPage(model, model.duplicates(), parent);

    case AppSection::folders:
        return new FoldersPage(model, model.folderMap(), parent);

    case AppSection::simulators:
        return makePlaceholderPage(section, parent);

    case AppSection::cloud:
        return makePlaceholderPage(section, parent);

    case AppSection::systemData:
        return makePlaceholderPage(section, parent);

    case AppSection::uninstaller:
        return makePlaceholderPage(section, parent);

    case AppSection::history:
        return new HistoryPageHost(model, parent);

    case AppSection::settings:
        return makePlaceholderPage(section, parent);
    }
    (void)model;
    return makePlaceholderPage(section, parent);
}

} // namespace Spacewren
