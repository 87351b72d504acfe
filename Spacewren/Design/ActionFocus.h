#pragma once

#include <vector>

class QWidget;

namespace Spacewren {

// A page that knows where the keyboard goes on once one of its actions is over: the row after the ones that
// went, rather than whatever Qt found next in the window (the sidebar) or nothing at all.
class ActionFocus {
  public:
    virtual ~ActionFocus() = default;
    // Gives the focus to that place; false when the page has none now.
    virtual bool focusAfterAction() = 0;

  protected:
    ActionFocus() = default;
    ActionFocus(const ActionFocus&) = default;
    ActionFocus& operator=(const ActionFocus&) = default;
};

// The controls under `root` that Tab stops at (shown, enabled), in Tab order.
std::vector<QWidget*> tabStops(QWidget* root);
// Whether the keyboard focus of `page`'s window lies on a shown, enabled control inside `page`.
bool holdsFocus(const QWidget* page);
// Puts the keyboard focus into `page`: where the page says (`ActionFocus`), else on its first Tab stop, else
// on the heading of its scaffold. False when the page has nowhere to put it.
bool focusIntoPage(QWidget* page);

} // namespace Spacewren
