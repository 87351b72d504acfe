// The Autopilot page of the demo: switched on after a run that freed space; switched off before any run.
#include "Spacewren/Gallery/DemoPage.h"
#include "Spacewren/Gallery/Gallery.h"
#include "Spacewren/Model/AppModel.h"
#include "Spacewren/Pages/AutopilotPage.h"

#include <chrono>

namespace Spacewren::Gallery {

// Named for this file: the gallery's files are compiled together.
namespace autopilotPageGallery {

std::unique_ptr<QWidget> autopilotPage(const std::function<void(AppModel&)>& prepare) {
    return demoPage([](AppModel& model) { return new AutopilotPage(model, model.settings()); },
                    {.scanned = true, .prepare = prepare});
}

const Registration on{"page-autopilot", [] {
                          return autopilotPage([](AppModel& model) {
                              AppSettings& settings = model.settings();
                              settings.setAutopilotEnabled(true);
                              settings.setAutopilotLastRun(model.now() - std::chrono::hours(2));
                              settings.setAutopilotLastFreed(1'840'000'000);
                              settings.setAutopilotTotalFreed(23'600'000'000);
                          });
                      }};

const Registration off{"page-autopilot-off", [] {
                           return autopilotPage([](AppModel& model) {
                               model.settings().setAutopilotEnabled(false);
                               model.settings().setAutopilotLastRun(std::nullopt);
                           });
                       }};

} // namespace autopilotPageGallery

} // namespace Spacewren::Gallery
