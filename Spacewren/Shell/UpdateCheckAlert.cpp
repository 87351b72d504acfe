#include "Spacewren/Shell/UpdateCheckAlert.h"

#include "Spacewren/Pages/UpdateSettings.h"
#include "Spacewren/Updates/SoftwareUpdater.h"

#include <QPushButton>

namespace Spacewren {

UpdateCheckAlert::UpdateCheckAlert(SoftwareUpdater& updater, QWidget* parent)
    : QMessageBox(parent), updater_(updater) {
    setWindowTitle(tr("Software Update"));
    setWindowModality(Qt::WindowModal);
    getUpdate_ = addButton(tr("Get Update"), QMessageBox::AcceptRole);
    close_ = addButton(QMessageBox::Close);
    setEscapeButton(close_);
    connect(getUpdate_, &QAbstractButton::clicked, this, [this] { updater_.getUpdate(); });
    connect(&updater_, &SoftwareUpdater::checkEnded, this, [this] {
        answered_ = true;
        refresh();
        emit answered();
    });
    connect(&updater_, &SoftwareUpdater::findingsChanged, this, [this] {
        if (answered_) {
            refresh();
        }
    });
    refresh();
}

UpdateCheckAlert* UpdateCheckAlert::check(SoftwareUpdater& updater, QWidget* parent) {
    auto* alert = new UpdateCheckAlert(updater, parent);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    updater.checkForUpdates();
    alert->open();
    return alert;
}

void UpdateCheckAlert::refresh() {
    const bool found = answered_ && !updater_.availableVersion().isEmpty();
    if (!answered_) {
        setIcon(QMessageBox::Information);
        setText(tr("Checking for updates…"));
        setInformativeText(QString());
    } else if (!updater_.lastError().isEmpty()) {
        setIcon(QMessageBox::Warning);
        setText(tr("Spacewren could not check for updates."));
        setInformativeText(updater_.lastError());
    } else if (found) {
        setIcon(QMessageBox::Information);
        setText(tr("A new version of Spacewren is available."));
        setInformativeText(UpdateSettings::foundText(updater_.availableVersion(),
                                                     !updater_.downloadedFile().isEmpty(), {}, true));
    } else {
        setIcon(QMessageBox::Information);
        setText(tr("Spacewren is up to date."));
        setInformativeText(tr("No newer version is available."));
    }
    getUpdate_->setVisible(found);
    setDefaultButton(qobject_cast<QPushButton*>(found ? getUpdate_ : close_));
}

} // namespace Spacewren
