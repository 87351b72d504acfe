// The settings page as the main window shows it, the whole form, and the form with its advanced part
// expanded (two protections off, a few kept folders).
#include "Spacewren/Gallery/DemoPage.h"
#include "Spacewren/Gallery/Gallery.h"
#include "Spacewren/Model/AppModel.h"
#include "Spacewren/Services/AppSettings.h"
#include "Spacewren/Shell/AdvancedSettings.h"
#include "Spacewren/Shell/SettingsPage.h"

#include "Wrenbase/Scan/RealHome.h"

#include <QScrollArea>

namespace Spacewren::Gallery {

namespace {

QWidget* settingsPage(AppModel& model) {
    return new SettingsPage(model.settings(), [&model] { model.setOnboarding(Onboarding::full); });
}

// Grows the page to its whole form, so that one picture shows every section.
void wholeForm(QWidget& view) {
    auto* scroll = view.findChild<QScrollArea*>();
    if (scroll != nullptr) {
        view.setFixedHeight(scroll->widget()->sizeHint().height() + 4);
    }
}

const Registration shown{"page-settings", [] { return demoPage(settingsPage, {.scanned = false}); }};
const Registration whole{"page-settings-whole", [] { return demoPage(settingsPage, {.scanned = false}); },
                         wholeForm};
const Registration advanced{
    "page-settings-advanced",
    [] {
        DemoPageOptions options{.scanned = false, .prepare = [](AppModel& model) {
                                    auto& settings = model.settings();
                                    auto defaults = settings.defaults();
                                    defaults.set(AdvancedSettings::expandedKey, true);
                                    settings.setDisabledProtections({"browserProfiles", "claude"});
                                    const std::string home = Wrenbase::RealHome::url().string();
                                    settings.setKeepPaths({home + "/Games/Library", home + "/Documents/Taxes",
                                                           "/srv/shared/photos"});
                                    settings.setCleaningMode(CleaningMode::full);
                                }};
        return demoPage(settingsPage, options);
    },
    wholeForm};

} // namespace

} // namespace Spacewren::Gallery
