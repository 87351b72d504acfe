/*
 * Makes the accent or neutral button of a page and runs the given action on each click.
 */
#include "Spacewren/Onboarding/PrimaryButton.h"

#include "Spacewren/Design/ThemedButton.h"

namespace Spacewren {

QAbstractButton* makePrimaryButton(const QString& title, bool accent, std::function<void()> action,
                                   QWidget* parent) {
    // The cast gives both branches a common pointer type.
    QAbstractButton* button = accent
                                  ? static_cast<QAbstractButton*>(new AccentButton(title, 0x4F8FE8, parent))
                                  : new PillButton(title, parent);
    // Calling an empty std::function would throw, hence the test.
    QObject::connect(button, &QAbstractButton::clicked, button, [action = std::move(action)] {
        if (action) {
            action();
        }
    });
    return button;
}

} // namespace Spacewren
