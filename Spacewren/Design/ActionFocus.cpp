#include "Spacewren/Design/ActionFocus.h"

#include "Spacewren/Design/SectionScaffold.h"

#include <QWidget>

namespace Spacewren {

std::vector<QWidget*> tabStops(QWidget* root) {
    std::vector<QWidget*> stops;
    if (root == nullptr) {
        return stops;
    }
    // The window's focus chain is the Tab order; it runs through every widget of the window once.
    for (QWidget* widget = root->nextInFocusChain(); widget != nullptr && widget != root;
         widget = widget->nextInFocusChain()) {
        if (root->isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() &&
            widget->isVisibleTo(root) && widget->focusProxy() == nullptr) {
            stops.push_back(widget);
        }
    }
    return stops;
}

bool holdsFocus(const QWidget* page) {
    if (page == nullptr) {
        return false;
    }
    const QWidget* focus = page->window()->focusWidget();
    return focus != nullptr && page->isAncestorOf(focus) && focus->isEnabled() && focus->isVisibleTo(page);
}

bool focusIntoPage(QWidget* page) {
    if (page == nullptr) {
        return false;
    }
    // The page, or the page a host around it shows.
    std::vector<QWidget*> candidates{page};
    for (QWidget* child : page->findChildren<QWidget*>()) {
        candidates.push_back(child);
    }
    for (QWidget* widget : candidates) {
        if (auto* knows = dynamic_cast<ActionFocus*>(widget); knows != nullptr && widget->isVisibleTo(page)) {
            if (knows->focusAfterAction()) {
                return true;
            }
            break;
        }
    }
    if (const std::vector<QWidget*> stops = tabStops(page); !stops.empty()) {
        stops.front()->setFocus(Qt::OtherFocusReason);
        return true;
    }
    // Nothing left to act on (the action emptied the page): the keyboard stays in the page, on its heading,
    // rather than falling to whatever comes next in the window.
    for (QWidget* widget : candidates) {
        if (auto* scaffold = qobject_cast<SectionScaffold*>(widget);
            scaffold != nullptr && scaffold->isVisibleTo(page) && scaffold->focusHeading()) {
            return true;
        }
    }
    return false;
}

} // namespace Spacewren
