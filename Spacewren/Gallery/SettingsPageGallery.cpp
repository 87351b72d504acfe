// The settings page as the main window shows it, the whole form, and the form with its advanced part
// expanded (two protections off, a few kept folders).
#include "Spacewren/Gallery/DemoPage.h"
#include "Spacewren/Gallery/Gallery.h"
#include "Spacewren/Model/AppModel.h"
#include "Spacewren/Pages/AdvancedSettings.h"
#include "Spacewren/Pages/FormSection.h"
#include "Spacewren/Pages/SettingsPage.h"
#include "Spacewren/Services/AppSettings.h"
#include "Spacewren/Services/SettingsTable.h"

#include "Wrenbase/Scan/RealHome.h"

#include <QScrollArea>
#include <QScrollBar>

namespace Spacewren::Gallery {

// Named for this file: the gallery's files are compiled together.
namespace settingsPageGallery {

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

// Scrolls the page so that `target` of the form sits at the top.
void scrollTo(QWidget& view, const std::function<QWidget*(QWidget&)>& target) {
    auto* scroll = view.findChild<QScrollArea*>();
    QWidget* widget = target(view);
    if (scroll != nullptr && widget != nullptr) {
        scroll->verticalScrollBar()->setValue(widget->mapTo(scroll->widget(), QPoint(0, 0)).y() - 16);
    }
}

DemoPageOptions advancedState() {
    return {
        .scanned = false, .prepare = [](AppModel& model) {
            auto& settings = model.settings();
            auto defaults = settings.defaults();
            defaults.set(Settings::advancedSettingsExpanded.key, true);
            settings.setDisabledProtections({"browserProfiles", "claude"});
            const std::string home = Wrenbase::RealHome::url().string();
            settings.setKeepPaths({home + "/Games/Library", home + "/Documents/Taxes", "/srv/shared/photos"});
            settings.setCleaningMode(CleaningMode::full);
        }};
}

const Registration shown{"page-settings",
                         [] { return demoPage(settingsPage, {.scanned = false, .prepare = {}}); }};
const Registration whole{"page-settings-whole",
                         [] { return demoPage(settingsPage, {.scanned = false, .prepare = {}}); }, wholeForm};
const Registration advancedWhole{"page-settings-advanced-whole",
                                 [] { return demoPage(settingsPage, advancedState()); }, wholeForm};
const Registration advanced{
    "page-settings-advanced", [] { return demoPage(settingsPage, advancedState()); },
    [](QWidget& view) { scrollTo(view, [](QWidget& v) { return v.findChild<AdvancedSettings*>(); }); }};
const Registration keepList{"page-settings-advanced-keep-list",
                            [] { return demoPage(settingsPage, advancedState()); },
                            [](QWidget& view) {
                                scrollTo(view, [](QWidget& v) -> QWidget* {
                                    auto* advanced = v.findChild<AdvancedSettings*>();
                                    return advanced != nullptr ? advanced->keepSection() : nullptr;
                                });
                            }};

} // namespace settingsPageGallery

} // namespace Spacewren::Gallery
