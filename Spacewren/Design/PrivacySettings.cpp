/*
 * Builds a non-modal message box whose wording depends on one flag, so a request for a system
 * privacy list gets an explanation in place of a settings page.
 */
#include "Spacewren/Design/PrivacySettings.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>

namespace Spacewren {

QString privacySettingsExplanation(bool automation) {
    if (automation) {
        return QCoreApplication::translate(
            "Spacewren::PrivacySettings",
            "Linux has no Automation list. Spacewren empties and measures the Trash itself, without asking "
            "another application.");
    }
    return QCoreApplication::translate(
        "Spacewren::PrivacySettings",
        "Linux has no Full Disk Access list. Spacewren can already read every folder your user account can "
        "read; there is nothing to grant.");
}

QMessageBox* openPrivacySettings(bool automation) {
    // The active window becomes the parent; it can be null, and the box then stands on its own.
    auto* box = new QMessageBox(
        QMessageBox::Information, QCoreApplication::translate("Spacewren::PrivacySettings", "Spacewren"),
        privacySettingsExplanation(automation), QMessageBox::Ok, QApplication::activeWindow());
    box->setObjectName(QStringLiteral("privacySettingsExplanation"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    // show() returns at once, so the caller gets the box while it is still open.
    box->show();
    return box;
}

} // namespace Spacewren
