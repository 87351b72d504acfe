// The keyboard's focus ring in the main window, at its default size and at its minimum: on a sidebar row, on
// a candidate row and on a page's button.
#include "Spacewren/Design/FocusRing.h"
#include "Spacewren/Design/ThemedButton.h"
#include "Spacewren/Gallery/DemoPage.h"
#include "Spacewren/Gallery/Gallery.h"
#include "Spacewren/Model/AppModel.h"
#include "Spacewren/Pages/CandidateListView.h"
#include "Spacewren/Shell/MainView.h"
#include "Spacewren/Shell/SidebarRow.h"
#include "Spacewren/Shell/SidebarView.h"

#include <QApplication>

namespace Spacewren::Gallery {

// Named for this file: the gallery's files are compiled together.
namespace focusRingGallery {

std::unique_ptr<QWidget> window(QSize size) {
    return demoPage(
        [](AppModel& model) { return new MainView(model, {}); },
        {.scanned = true, .prepare = [](AppModel& model) { model.select(AppSection::junk); }, .size = size});
}

// Gives `target` the keyboard's focus with its ring shown, as Tab would.
void focus(QWidget* target) {
    if (target == nullptr) {
        return;
    }
    FocusRing::install();
    target->setFocus(Qt::TabFocusReason);
    FocusRing::setShown(target, true);
    QApplication::processEvents();
}

template <typename T> T* visible(QWidget& root) {
    for (T* found : root.findChildren<T*>()) {
        if (found->isVisible()) {
            return found;
        }
    }
    return nullptr;
}

void onSidebar(QWidget& view) {
    SidebarView* sidebar = visible<SidebarView>(view);
    focus(sidebar ? sidebar->rowFor(AppSection::largeFiles) : nullptr);
}

void onRow(QWidget& view) {
    CandidateListView* list = visible<CandidateListView>(view);
    if (list != nullptr && list->listModel().rowCount() > 2) {
        list->setCurrentIndex(list->listModel().index(2));
    }
    focus(list);
}

void onButton(QWidget& view) {
    focus(visible<AccentButton>(view));
}

const QSize full{1120, 740};
const QSize minimum{1020, 700};

const Registration sidebar{"focus-ring-sidebar", [] { return window(full); }, onSidebar};
const Registration row{"focus-ring-row", [] { return window(full); }, onRow};
const Registration button{"focus-ring-button", [] { return window(full); }, onButton};
const Registration sidebarMin{"focus-ring-sidebar-min", [] { return window(minimum); }, onSidebar};
const Registration rowMin{"focus-ring-row-min", [] { return window(minimum); }, onRow};
const Registration buttonMin{"focus-ring-button-min", [] { return window(minimum); }, onButton};

} // namespace focusRingGallery

} // namespace Spacewren::Gallery
