// Section pages framed by the scaffold: with a headline, detail and a bar note; with the title only, an empty
// state and no bar; the access request; the stopped scan.
#include "Spacewren/Design/PageBar.h"
#include "Spacewren/Design/ScanStoppedState.h"
#include "Spacewren/Design/SectionEmptyState.h"
#include "Spacewren/Design/SectionScaffold.h"
#include "Spacewren/Design/Theme.h"
#include "Spacewren/Design/ThemedButton.h"
#include "Spacewren/Gallery/Gallery.h"
#include "Spacewren/Gallery/Still.h"

#include <QHBoxLayout>

namespace Spacewren::Gallery {

// Named for this file: the gallery's files are compiled together.
namespace sectionScaffoldGallery {

// Takes over the scaffold: the raw pointer ends up in the unique_ptr that still() returns, with
// motion switched off. The fixed size gives the section pages the same frame, so their pictures
// can be compared.
std::unique_ptr<QWidget> page(SectionScaffold* scaffold) {
    scaffold->setFixedSize(820, 560);
    return still(scaffold);
}

// The fullest form of the scaffold. The headline is passed both as text and as the number 4.2, and
// the button repeats it, so a new amount has to be changed in each of these places.
std::unique_ptr<QWidget> headlinePage() {
    auto* bar = new PageBar(QStringLiteral("Items go to the Trash first. Nothing is deleted for good."),
                            hexColor(sectionHex(AppSection::junk)));
    bar->addButton(new AccentButton(QStringLiteral("Clean 4.2 GB"), sectionHex(AppSection::junk)));
    return page(new SectionScaffold(
        AppSection::junk, QStringLiteral("4.2 GB"), 4.2, QStringLiteral("312 items · 3 selected"), false, 0,
        new SectionEmptyState("sparkles", sectionHex(AppSection::junk),
                              QStringLiteral("Nothing else to clean here."), false),
        bar));
}

// The opposite case: the headline and the detail are std::nullopt and the bar is a null pointer,
// which leaves the title and the empty state.
std::unique_ptr<QWidget> titlePage() {
    return page(new SectionScaffold(AppSection::history, std::nullopt, 0, std::nullopt, false, 0,
                                    new SectionEmptyState(std::string(icon(AppSection::history)),
                                                          sectionHex(AppSection::history),
                                                          QStringLiteral("No cleanups yet."), false),
                                    nullptr));
}

// The empty lambda stands in for the action of the request, so using it in the gallery changes
// nothing.
std::unique_ptr<QWidget> accessPage() {
    return page(new SectionScaffold(
        AppSection::folders, std::nullopt, 0, std::nullopt, false, 0,
        new AccessRequiredState(sectionHex(AppSection::folders),
                                QStringLiteral("Spacewren needs Full Disk Access to measure every folder, "
                                               "including Mail, Messages and other protected places."),
                                [] {}),
        nullptr));
}

// `working` is the only difference between the two pictures of the stopped scan; its action is
// empty too.
std::unique_ptr<QWidget> stoppedPage(bool working) {
    return page(new SectionScaffold(AppSection::developer, std::nullopt, 0, std::nullopt, false, 0,
                                    new ScanStoppedState(AppSection::developer, working, [] {}), nullptr));
}

// These objects are constructed during static initialisation, when no QApplication exists yet. The
// pages are therefore built inside the lambdas, since a QWidget must not be created before the
// application object.
const Registration headline{"section-scaffold-headline", [] { return headlinePage(); }};
const Registration titleOnly{"section-scaffold-title-empty", [] { return titlePage(); }};
const Registration access{"section-access-required", [] { return accessPage(); }};
const Registration stopped{"section-scan-stopped", [] { return stoppedPage(false); }};
const Registration stoppedWorking{"section-scan-stopped-working", [] { return stoppedPage(true); }};

} // namespace sectionScaffoldGallery

} // namespace Spacewren::Gallery
