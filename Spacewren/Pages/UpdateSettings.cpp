/*
 * Builds the update part of the settings page and keeps its widgets in step with the shared
 * updater. A flip or click goes straight to the updater and changes nothing else here. The
 * updater's change signals then lead to refresh(), which reads its whole state again and rewrites
 * switches, labels and buttons. The sentences come from static functions that get all they show as
 * arguments, so they can be called without a page.
 */
#include "Spacewren/Pages/UpdateSettings.h"

#include "Spacewren/Design/SwitchToggle.h"
#include "Spacewren/Design/TextStyle.h"
#include "Spacewren/Design/Theme.h"
#include "Spacewren/Design/ThemedButton.h"
#include "Spacewren/Model/RelativeDate.h"
#include "Spacewren/Services/ByteText.h"
#include "Spacewren/Updates/SoftwareUpdater.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>

#include <chrono>

namespace Spacewren {

UpdateSettings::UpdateSettings(SoftwareUpdater& updater, QWidget* parent)
    : FormSection(tr("Updates"), parent), updater_(updater) {
    // The verified file may have gone since the updater last looked.
    updater_.lookAgain();
    checks_ = new SwitchToggle(updater.checksAutomatically(), tr("Check for updates automatically"));
    // With `this` as the context object, Qt drops the connection when the page is destroyed, so
    // the lambda cannot run on a dead page.
    connect(checks_, &SwitchToggle::flipped, this, [this](bool on) { updater_.setChecksAutomatically(on); });
    addLabelledRow(tr("Check for updates automatically"), checks_);

    // Nothing is ever installed here: a verified download is left in the Downloads folder.
    downloads_ = new SwitchToggle(updater.downloadsAutomatically(), tr("Download updates automatically"));
    connect(downloads_, &SwitchToggle::flipped, this,
            [this](bool on) { updater_.setDownloadsAutomatically(on); });
    addLabelledRow(tr("Download updates automatically"), downloads_);

    auto* button = new PillButton(tr("Check Now"));
    button->setFont(systemFont(13, QFont::Medium));
    checkNow_ = button;
    connect(checkNow_, &QAbstractButton::clicked, this, [this] { updater_.checkForUpdates(); });
    QWidget* row = addLabelledRow(QString(), checkNow_);
    // The row was given an empty text, and its label is picked up by type for refresh() to fill.
    // This relies on addLabelledRow() making a QLabel even for an empty text, as refresh() uses
    // the pointer without a test.
    lastCheck_ = row->findChild<QLabel*>();

    auto* get = new PillButton(tr("Get Update"));
    get->setFont(systemFont(13, QFont::Medium));
    getUpdate_ = get;
    connect(getUpdate_, &QAbstractButton::clicked, this, [this] { updater_.getUpdate(); });
    // The row is kept as well as its label because refresh() hides the two together when there is
    // nothing to tell.
    foundRow_ = addLabelledRow(QString(), getUpdate_);
    found_ = foundRow_->findChild<QLabel*>();

    QString footer =
        tr("When automatic checks are on, Spacewren asks its update server once a day for the newest "
           "version. It sends only the app's version, nothing about your computer or your files.");
    // Asked once, while the page is built: refresh() does not touch the footer.
    if (!updater.hasFeed()) {
        footer += QStringLiteral("\n") +
                  tr("This build has no update server, so it cannot check for updates: Check Now stays off.");
    }
    setFooter(footer);

    for (auto signal :
         {&SoftwareUpdater::checksAutomaticallyChanged, &SoftwareUpdater::downloadsAutomaticallyChanged,
          &SoftwareUpdater::canCheckForUpdatesChanged, &SoftwareUpdater::lastCheckChanged,
          &SoftwareUpdater::findingsChanged}) {
        connect(&updater_, signal, this, &UpdateSettings::refresh);
    }
    // Comes last because refresh() uses every widget pointer set above.
    refresh();
}

QString UpdateSettings::lastCheckText(const std::optional<Wrenbase::Date>& lastCheck, Wrenbase::Date now) {
    if (!lastCheck) {
        return tr("Not checked yet");
    }
    return tr("Last checked %1").arg(RelativeDate::text(*lastCheck, now));
}

void UpdateSettings::refresh() {
    checks_->setOn(updater_.checksAutomatically());
    downloads_->setOn(updater_.downloadsAutomatically());
    // With automatic checks off, the download switch is greyed out but still shows its stored
    // position.
    downloads_->setEnabled(updater_.checksAutomatically());
    checkNow_->setEnabled(updater_.canCheckForUpdates());
    std::optional<Wrenbase::Date> last;
    if (updater_.lastCheck()) {
        last = *updater_.lastCheck();
    }
    // The age is worked out only here, so "how long ago" moves on with the next signal from the
    // updater, not with the clock.
    lastCheck_->setText(lastCheckText(last, std::chrono::system_clock::now()));
    // While isDownloading() is true, downloadProgress() must hold a value, as it is dereferenced
    // untested.
    const QString found = updater_.isDownloading()
                              ? progressText(*updater_.downloadProgress(), updater_.lastError())
                              : foundText(updater_.availableVersion(), updater_.downloadedFile(),
                                          updater_.lastError(), updater_.hasAnswered());
    found_->setText(found);
    // Offered only once the check found it and nothing runs or failed: it opens the verified file's folder,
    // or downloads it first.
    getUpdate_->setVisible(!updater_.availableVersion().isEmpty() && !updater_.isDownloading() &&
                           updater_.lastError().isEmpty());
    foundRow_->setVisible(!found.isEmpty());
}

QString UpdateSettings::progressText(const Spacewren::Updater::DownloadProgress& progress,
                                     const QString& checkError) {
    //: The update's download: the version, then how many bytes have arrived of how many
    const QString running = tr("Downloading Spacewren %1… %2 of %3")
                                .arg(QString::fromStdString(progress.version), formatBytes(progress.received),
                                     formatBytes(progress.total));
    // A failed check does not hide a running download: the error takes the first line and the
    // progress the second.
    return checkError.isEmpty() ? running : checkError + QLatin1Char('\n') + running;
}

// The first match wins: error, no version, saved file, version alone. With an error and version
// "2.1" only the error is shown, and refresh() hides the button too.
QString UpdateSettings::foundText(const QString& version, const QString& downloadedFile, const QString& error,
                                  bool answered) {
    if (!error.isEmpty()) {
        return error;
    }
    if (version.isEmpty()) {
        // An empty text means that no check has answered yet, and it makes refresh() hide the row.
        return answered ? tr("Spacewren is up to date.") : QString();
    }
    if (!downloadedFile.isEmpty()) {
        //: The verified update: its version, then the name of the file it was saved as
        return tr("Spacewren %1 is in your Downloads folder as “%2”, checked against the update feed.")
            .arg(version, QFileInfo(downloadedFile).fileName());
    }
    return tr("Spacewren %1 is available.").arg(version);
}

} // namespace Spacewren
