#include "Spacewren/Design/EmptyTrashPrompt.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

namespace Spacewren {

std::vector<DialogButton> emptyTrashActions(std::function<void()> action) {
    return {
        {QCoreApplication::translate("Spacewren::EmptyTrashPrompt", "Empty Trash"),
         DialogButton::Role::destructive, std::move(action)},
        {QCoreApplication::translate("Spacewren::EmptyTrashPrompt", "Cancel"), DialogButton::Role::cancel,
         [] {}},
    };
}

QString emptyTrashMessage() {
    return QCoreApplication::translate("Spacewren::EmptyTrashPrompt",
                                       "Everything in the Trash is deleted for good. This can't be undone.");
}

std::unique_ptr<QMessageBox> emptyTrashDialog(const QString& title, std::function<void()> action,
                                              QWidget* parent) {
    auto box = std::make_unique<QMessageBox>(parent);
    box->setIcon(QMessageBox::Warning);
    box->setText(title);
    box->setInformativeText(emptyTrashMessage());
    for (DialogButton& button : emptyTrashActions(std::move(action))) {
        const bool cancel = button.role == DialogButton::Role::cancel;
        QPushButton* pushButton =
            box->addButton(button.title, cancel ? QMessageBox::RejectRole : QMessageBox::DestructiveRole);
        QObject::connect(pushButton, &QPushButton::clicked, pushButton, std::move(button.action));
        if (cancel) {
            box->setDefaultButton(pushButton);
            box->setEscapeButton(pushButton);
        }
    }
    return box;
}

} // namespace Spacewren
