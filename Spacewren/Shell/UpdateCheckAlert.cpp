/*
 * Shows one update check in a message box, from the wait through the answer to a download started
 * from it. check() opens the alert, and the updater's signals then drive refresh(), which rebuilds
 * the texts, icon and buttons from the updater's current state. The alert keeps only whether the
 * check has answered, so the updater has to outlive it.
 */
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
    // The button does not close the alert on its own: a download it starts is followed here, and only a
    // verified file's folder is opened (then the alert has done its job).
    QObject::disconnect(getUpdate_, &QAbstractButton::clicked, nullptr, nullptr);
    // Connected after the disconnect above, which would otherwise remove this handler too. The
    // file is looked up before and after getUpdate(): a click that only starts a download, or
    // after which the file is gone, leaves the alert open.
    connect(getUpdate_, &QAbstractButton::clicked, this, [this] {
        const bool verified = !updater_.downloadedFile().isEmpty();
        updater_.getUpdate();
        if (verified && !updater_.downloadedFile().isEmpty()) {
            accept();
        }
    });
    connect(&updater_, &SoftwareUpdater::checkEnded, this, [this] {
        answered_ = true;
        refresh();
        emit answered();
    });
    // Findings that change before the check ends are ignored, so an earlier result does not
    // replace the checking text.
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
    // The constructor has already connected checkEnded, so even an answer given during this call
    // is caught. open() returns at once, and the alert deletes itself on closing, so callers must
    // not keep the plain pointer beyond that.
    updater.checkForUpdates();
    alert->open();
    return alert;
}

void UpdateCheckAlert::refresh() {
    const bool found = answered_ && !updater_.availableVersion().isEmpty();
    // The button is offered only for a found version with no download running and no error;
    // otherwise it is hidden and Close becomes the default.
    const bool offered = found && !updater_.isDownloading() && updater_.lastError().isEmpty();
    if (!answered_) {
        setIcon(QMessageBox::Information);
        setText(tr("Checking for updates…"));
        setInformativeText(QString());
    } else if (updater_.isDownloading()) {
        // A check that fails meanwhile leaves the download running: both are told.
        const bool checkFailed = !updater_.lastError().isEmpty();
        setIcon(checkFailed ? QMessageBox::Warning : QMessageBox::Information);
        setText(checkFailed ? tr("Spacewren could not check for updates.")
                            : tr("A new version of Spacewren is available."));
        // The progress is dereferenced unchecked, so it must hold a value whenever isDownloading()
        // is true.
        setInformativeText(UpdateSettings::progressText(*updater_.downloadProgress(), updater_.lastError()));
    } else if (!updater_.lastError().isEmpty()) {
        setIcon(QMessageBox::Warning);
        setText(updater_.lastErrorIsDownload() ? tr("Spacewren could not download the update.")
                                               : tr("Spacewren could not check for updates."));
        setInformativeText(updater_.lastError());
    } else if (found) {
        setIcon(QMessageBox::Information);
        setText(tr("A new version of Spacewren is available."));
        setInformativeText(
            UpdateSettings::foundText(updater_.availableVersion(), updater_.downloadedFile(), {}, true));
    } else {
        setIcon(QMessageBox::Information);
        setText(tr("Spacewren is up to date."));
        setInformativeText(tr("No newer version is available."));
    }
    getUpdate_->setVisible(offered);
    setDefaultButton(qobject_cast<QPushButton*>(offered ? getUpdate_ : close_));
}

} // namespace Spacewren
