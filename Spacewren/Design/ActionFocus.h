#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

class QWidget;

namespace Spacewren {

// A page that knows where the keyboard goes on once one of its actions is over: the row after the ones that
// went, rather than whatever Qt found next in the window (the sidebar) or nothing at all.
class ActionFocus {
  public:
    // A page's rows top to bottom, each by its key with the control the keyboard takes in it.
    using Rows = std::vector<std::pair<std::string, QWidget*>>;

    virtual ~ActionFocus() = default;
    // Gives the focus to that place; false when the page has none now.
    virtual bool focusAfterAction() = 0;

    // The row the keyboard goes on at once an action on the row `acted` is over: that row while it stays,
    // else the row that took its place, else the one above it (it was the last). Null when none is left.
    static QWidget* rowAfterAction(const std::vector<std::string>& before, const std::string& acted,
                                   const Rows& after);

  protected:
    ActionFocus() = default;
    ActionFocus(const ActionFocus&) = default;
    ActionFocus& operator=(const ActionFocus&) = default;

    // For a page that runs an action itself rather than through the model's working flag, which the window
    // watches: call as the action starts, with the page's rows then and the row it acts on (the first of
    // several), and again once its outcome is shown, when the keyboard goes back to the row in the page
    // if it was in the page as the action started, and then a reader hears the outcome in `notice` (made
    // accessible as a notice), when there is one.
    void actionStarts(QWidget* page, const Rows& rows, std::string acted);
    void actionEnded(QWidget* page, QWidget* notice = nullptr);
    // Gives the focus to the row after the last action, given the rows now; false without one.
    bool focusRowAfterAction(const Rows& rows) const;

  private:
    struct LastAction {
        std::vector<std::string> before;
        std::string acted;
        bool heldFocus = false;
    };
    std::optional<LastAction> lastAction_;
};

// The controls under `root` that Tab stops at (shown, enabled), in Tab order.
std::vector<QWidget*> tabStops(QWidget* root);
// Whether the keyboard focus of `page`'s window lies on a shown, enabled control inside `page` that takes the
// focus, or on a holder of the page's own (`holdKeyboardWhileChanging`).
bool holdsFocus(const QWidget* page);
// Marks `holder`, a view that takes no focus by itself, as the place its page parks the keyboard on while
// the part under it changes: the focus there is the page's, not Qt's last resort to be moved on.
void holdKeyboardWhileChanging(QWidget* holder);
// Puts the keyboard focus into `page`: where the page says (`ActionFocus`), else on its first Tab stop, else
// on the heading of its scaffold. False when the page has nowhere to put it.
bool focusIntoPage(QWidget* page);

} // namespace Spacewren
