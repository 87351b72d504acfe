#include "Spacewren/Pages/ToolConfirmation.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

namespace Spacewren {

QMessageBox* openToolConfirmation(QWidget* parent, const QString& title, const QString& message,
                                  const QString& actionTitle, std::function<void()> action) {
    auto* box = new QMessageBox(parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Warning);
    box->setText(title);
    box->setInformativeText(message);
    QPushButton* act = box->addButton(actionTitle, QMessageBox::DestructiveRole);
    QPushButton* cancel = box->addButton(QCoreApplication::translate("Spacewren::ToolConfirmation", "Cancel"),
                                         QMessageBox::RejectRole);
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    // Queued: the action may rebuild the page that owns the dialog.
    QObject::connect(act, &QPushButton::clicked, parent, std::move(action), Qt::QueuedConnection);
    box->open();
    return box;
}

void acceptToolConfirmation(QMessageBox* box) {
    for (QAbstractButton* button : box->buttons()) {
        if (box->buttonRole(button) == QMessageBox::DestructiveRole) {
            button->click();
            return;
        }
    }
}

} // namespace Spacewren
