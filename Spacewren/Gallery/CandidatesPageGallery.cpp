// The four cleaning sections of the demo after a scan (the junk page also ticked in part and in full mode),
// and the states before a result: stopped and scanning.
#include "Spacewren/Gallery/DemoPage.h"
#include "Spacewren/Gallery/Gallery.h"
#include "Spacewren/Model/AppModel.h"
#include "Spacewren/Pages/CandidatesPage.h"

namespace Spacewren::Gallery {

// Named for this file: the gallery's files are compiled together.
namespace candidatesPageGallery {

std::function<QWidget*(AppModel&)> page(AppSection section) {
    return [section](AppModel& model) { return new CandidatesPage(model, section); };
}

const Registration junk{"page-junk", [] { return demoPage(page(AppSection::junk)); }};
const Registration installers{"page-installers", [] { return demoPage(page(AppSection::installers)); }};
const Registration developer{"page-developer", [] { return demoPage(page(AppSection::developer)); }};
const Registration leftovers{"page-leftovers", [] { return demoPage(page(AppSection::leftovers)); }};

const Registration fullMode{"page-junk-full-mode", [] {
                                return demoPage(page(AppSection::junk), {.prepare = [](AppModel& model) {
                                                    model.settings().setCleaningMode(CleaningMode::full);
                                                }});
                            }};

const Registration stopped{
    "page-junk-stopped", [] { return demoPage(page(AppSection::junk), {.scanned = false, .prepare = {}}); }};

const Registration scanning{
    "page-developer-scanning", [] {
        return demoPage(page(AppSection::developer),
                        {.scanned = false, .prepare = [](AppModel& model) { model.startScan(); }});
    }};

} // namespace candidatesPageGallery

} // namespace Spacewren::Gallery
