#include "Spacewren/Design/ActionFocus.h"

#include "Spacewren/Design/AccessibleRows.h"
#include "Spacewren/Design/SectionScaffold.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace Spacewren {

namespace {
constexpr const char* keyboardHolder = "spacewrenKeyboardHolder";
} // namespace

QWidget* ActionFocus::rowAfterAction(const std::vector<std::string>& before, const std::string& acted,
                                     const Rows& after) {
    const auto shown = [&](const std::string& key) {
        return std::find_if(after.begin(), after.end(), [&](const auto& row) { return row.first == key; });
    };
    if (auto row = shown(acted); row != after.end()) {
        return row->second;
    }
    const auto at = std::find(before.begin(), before.end(), acted);
    if (at == before.end()) {
        return after.empty() ? nullptr : after.front().second;
    }
    // The rows that came after it, nearest first, then those above it, nearest first.
    for (auto next = at + 1; next != before.end(); ++next) {
        if (auto row = shown(*next); row != after.end()) {
            return row->second;
        }
    }
    for (auto previous = at; previous != before.begin();) {
        --previous;
        if (auto row = shown(*previous); row != after.end()) {
            return row->second;
        }
    }
    return nullptr;
}

void ActionFocus::actionStarts(QWidget* page, const Rows& rows, std::string acted) {
    LastAction action{{}, std::move(acted), holdsFocus(page)};
    for (const auto& row : rows) {
        action.before.push_back(row.first);
    }
    lastAction_ = std::move(action);
}

void ActionFocus::actionEnded(QWidget* page, QWidget* notice) {
    // Its button may have been disabled or its row rebuilt meanwhile, and Qt handed the focus on to whatever
    // came next in the window (the sidebar).
    const bool refocus = lastAction_ && lastAction_->heldFocus;
    if (lastAction_) {
        lastAction_->heldFocus = false;
    }
    // Once the rows just built are shown (their showing is queued); the outcome after the focus, which would
    // cut it off.
    QPointer<QWidget> told(notice);
    QTimer::singleShot(0, page, [page, refocus, told] {
        if (refocus) {
            focusIntoPage(page);
        }
        if (told) {
            announceNotice(told);
        }
    });
}

bool ActionFocus::focusRowAfterAction(const Rows& rows) const {
    if (!lastAction_) {
        return false;
    }
    QWidget* row = rowAfterAction(lastAction_->before, lastAction_->acted, rows);
    if (row == nullptr) {
        return false;
    }
    row->setFocus(Qt::OtherFocusReason);
    return true;
}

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

void holdKeyboardWhileChanging(QWidget* holder) {
    holder->setProperty(keyboardHolder, true);
}

bool holdsFocus(const QWidget* page) {
    if (page == nullptr) {
        return false;
    }
    // A view that takes no focus holds it only as Qt's last resort (a stacked page shown in place of the one
    // that had it): a reader hears nothing there.
    const QWidget* focus = page->window()->focusWidget();
    return focus != nullptr && page->isAncestorOf(focus) && focus->isEnabled() && focus->isVisibleTo(page) &&
           (focus->focusPolicy() != Qt::NoFocus || focus->property(keyboardHolder).toBool());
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
