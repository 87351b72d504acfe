#include "Spacewren/Pages/UpdateSettings.h"

#include "Spacewren/Design/SwitchToggle.h"
#include "Spacewren/Design/TextStyle.h"
#include "Spacewren/Design/Theme.h"
#include "Spacewren/Design/ThemedButton.h"
#include "Spacewren/Model/RelativeDate.h"
#include "Spacewren/Updates/SoftwareUpdater.h"

#include <QHBoxLayout>
#include <QLabel>

#include <chrono>

namespace Spacewren {

UpdateSettings::UpdateSettings(SoftwareUpdater& updater, QWidget* parent)
    : FormSection(tr("Updates"), parent), updater_(updater) {
    checks_ = new SwitchToggle(updater.checksAutomatically(), tr("Check for updates automatically"));
    connect(checks_, &SwitchToggle::flipped, this, [this](bool on) { updater_.setChecksAutomatically(on); });
    addLabelledRow(tr("Check for updates automatically"), checks_);

    downloads_ =
        new SwitchToggle(updater.downloadsAutomatically(), tr("Download and install updates automatically"));
    connect(downloads_, &SwitchToggle::flipped, this,
            [this](bool on) { updater_.setDownloadsAutomatically(on); });
    addLabelledRow(tr("Download and install updates automatically"), downloads_);

    auto* button = new PillButton(tr("Check Now"));
    button->setFont(systemFont(13, QFont::Medium));
    checkNow_ = button;
    connect(checkNow_, &QAbstractButton::clicked, this, [this] { updater_.checkForUpdates(); });
    QWidget* row = addLabelledRow(QString(), checkNow_);
    lastCheck_ = row->findChild<QLabel*>();

    auto* get = new PillButton(tr("Get Update"));
    get->setFont(systemFont(13, QFont::Medium));
    getUpdate_ = get;
    connect(getUpdate_, &QAbstractButton::clicked, this, [this] { updater_.getUpdate(); });
    foundRow_ = addLabelledRow(QString(), getUpdate_);
    found_ = foundRow_->findChild<QLabel*>();

    QString footer =
        tr("When automatic checks are on, Spacewren asks its update server once a day for the newest "
           "version. It sends only the app's version, nothing about your computer or your files.");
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
    downloads_->setEnabled(updater_.checksAutomatically());
    checkNow_->setEnabled(updater_.canCheckForUpdates());
    std::optional<Wrenbase::Date> last;
    if (updater_.lastCheck()) {
        last = *updater_.lastCheck();
    }
    lastCheck_->setText(lastCheckText(last, std::chrono::system_clock::now()));
    const QString found = foundText(updater_.availableVersion(), !updater_.downloadedFile().isEmpty(),
                                    updater_.lastError(), updater_.hasAnswered());
    found_->setText(found);
    getUpdate_->setVisible(!updater_.availableVersion().isEmpty());
    foundRow_->setVisible(!found.isEmpty());
}

QString UpdateSettings::foundText(const QString& version, bool downloaded, const QString& error,
                                  bool answered) {
    if (!error.isEmpty()) {
        return error;
    }
    if (version.isEmpty()) {
        return answered ? tr("Spacewren is up to date.") : QString();
    }
    if (downloaded) {
        return tr("Spacewren %1 is in your Downloads folder, checked against the update feed.").arg(version);
    }
    return tr("Spacewren %1 is available.").arg(version);
}

} // namespace Spacewren
