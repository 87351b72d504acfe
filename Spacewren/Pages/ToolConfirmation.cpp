/*
 * Builds a confirmation dialog whose destructive button posts the caller's action to the parent's
 * event loop, and lets code press that button.
 */
#include "Spacewren/Pages/ToolConfirmation.h"

#include "Spacewren/Design/EmptyTrashPrompt.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>

namespace Spacewren {

QMessageBox* openToolConfirmation(QWidget* parent, const QString& title, const QString& message,
                                  const QString& actionTitle, std::function<void()> action) {
    // The application's own question, drawn as its other confirmations are.
    auto act = [owner = QPointer<QWidget>(parent), action = std::move(action)] {
        // Queued: the action may rebuild the page that owns the dialog.
        if (owner) {
            // With the parent as context, Qt drops the queued call if the parent dies first; a
            // null parent means the action never runs.
            QMetaObject::invokeMethod(owner.data(), action, Qt::QueuedConnection);
        }
    };
    QMessageBox* box =
        confirmationDialog(title, message,
                           {{actionTitle, DialogButton::Role::destructive, std::move(act)},
                            {QCoreApplication::translate("Spacewren::ToolConfirmation", "Cancel"),
                             DialogButton::Role::cancel, [] {}}},
                           parent)
            .release();
    // `release()` gave up ownership, so closing is what frees the box; hold the returned pointer
    // in a `QPointer`.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    return box;
}

void acceptToolConfirmation(QMessageBox* box) {
    for (QAbstractButton* button : box->buttons()) {
        if (box->buttonRole(button) == QMessageBox::DestructiveRole) {
            // Returns with the action only queued: it runs once the event loop turns.
            button->click();
            return;
        }
    }
}

} // namespace Spacewren
