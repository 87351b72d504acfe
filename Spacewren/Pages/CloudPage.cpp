/*
 * Shows device backups, iCloud downloads and mail or Messages attachments from three lists held by
 * the model, and removes ticked backups and downloads after a question. The lists come from the
 * engine as futures and are stored in the model, whose change signals lead back to refresh(),
 * which brings headline, content, buttons and bar in line with the state. A removal marks the page
 * as working, waits for the outcome, fetches the affected list again and only then ends the
 * working state. Ticks are kept by path in sets of their own, so they outlive a rebuild of the
 * rows.
 */
#include "Spacewren/Pages/CloudPage.h"
#include "Spacewren/Services/ByteText.h"

#include "Spacewren/Model/KeepListNotice.h"

#include "Spacewren/Design/AccessibleRows.h"
#include "Spacewren/Design/PageBar.h"
#include "Spacewren/Design/PreviewDialog.h"
#include "Spacewren/Design/SectionEmptyState.h"
#include "Spacewren/Design/SectionScaffold.h"
#include "Spacewren/Design/Theme.h"
#include "Spacewren/Desktop/Workspace.h"
#include "Spacewren/Model/AppModel.h"
#include "Spacewren/Pages/IdsHash.h"
#include "Spacewren/Pages/PageContent.h"
#include "Spacewren/Pages/PageFormat.h"
#include "Spacewren/Services/AppSection.h"
#include "Spacewren/Services/WatchFuture.h"

#include "Wrenbase/Scan/RebuildCost.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace Spacewren {

namespace {

template <typename Item> std::int64_t summedBytes(const std::vector<Item>& items) {
    std::int64_t total = 0;
    for (const Item& item : items) {
        total += item.bytes;
    }
    return total;
}

// The result refers into `list` or to one shared empty list, so it is valid only as long as `list`
// is; the callers here use it up within one expression. A list that is not loaded yet counts as an
// empty one.
template <typename Item> const std::vector<Item>& orEmpty(const std::optional<std::vector<Item>>& list) {
    static const std::vector<Item> none;
    return list ? *list : none;
}

// The items of `list`, in its order, whose paths are in `selection`; paths no longer listed count for
// nothing.
template <typename Item>
std::vector<Item> ticked(const std::vector<Item>& list, const std::set<std::string>& selection) {
    std::vector<Item> chosen;
    for (const Item& item : list) {
        if (selection.contains(item.url.native())) {
            // Copies, so that a removal can go on using them after the model has taken a new list.
            chosen.push_back(item);
        }
    }
    return chosen;
}

// Stores one backups fetch: its list, or an empty list and the unreadable flag when the listing failed.
void applyBackups(AppModel& model, const QFuture<std::vector<Wrenbase::DeviceBackup>>& fetched) {
    std::vector<Wrenbase::DeviceBackup> backups;
    bool unreadable = false;
    try {
        // waitForFinished() is not const, so it is called on a copy; copies of a QFuture share one
        // state.
        QFuture<std::vector<Wrenbase::DeviceBackup>> done = fetched;
        done.waitForFinished(); // rethrows the listing's failure
        // A cancelled fetch can finish without a result, and result() must not be called then.
        // That case stores an empty list without the unreadable flag.
        if (done.resultCount() > 0) {
            backups = done.result();
        }
    } catch (const std::exception&) {
        unreadable = true;
    }
    // The flag goes in before the list, so that a refresh caused by the new list already sees the
    // flag that belongs to it.
    model.setCloudBackupsUnreadable(unreadable);
    model.setCloudBackups(backups);
}

// A future that ended without a result, by failure or cancellation, gives the fallback instead of
// an exception.
template <typename T> T valueOr(const QFuture<T>& future, T fallback) {
    return future.resultCount() > 0 ? future.result() : fallback;
}

} // namespace

CloudPage::CloudPage(AppModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    bar_ = new PageBar(QString(), hexColor(sectionHex(AppSection::cloud)));
    // The removal's outcome is told there.
    makeNoticeAccessible(bar_->note());
    content_ = new PageContent;
    scaffold_ =
        new SectionScaffold(AppSection::cloud, tr("Measuring…"), 0, std::nullopt, true, 0, content_, bar_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold_);

    // One slot serves all four signals: a load stores the flag and the lists one after another,
    // and refresh() reads everything from the model, so it can run after any of these steps.
    for (auto signal : {&AppModel::cloudBackupsChanged, &AppModel::cloudDownloadsChanged,
                        &AppModel::cloudAttachmentsChanged, &AppModel::cloudBackupsUnreadableChanged}) {
        connect(&model_, signal, this, &CloudPage::refresh);
    }
    // With wasLoaded_ equal to the present state, the refresh() below cannot take a model that is
    // still empty for one whose lists were dropped. Loading waits for the page to be shown.
    wasLoaded_ = loaded();
    refresh();
}

// The box is a child of the page and is deleted only by the base class, after this body has run.
// Cutting its connections first keeps a late finished() from calling into a page that is half
// destroyed.
CloudPage::~CloudPage() {
    if (confirmation_) {
        confirmation_->disconnect(this);
    }
}

QMessageBox* CloudPage::confirmation() const {
    return confirmation_.data();
}

// Starts a load at the first show only, and only when the model lacks one of the lists. Later
// loads are started by refresh().
void CloudPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!appeared_) {
        appeared_ = true;
        if (!loaded()) {
            load();
        }
    }
}

// MARK: Derived values

bool CloudPage::loaded() const {
    return model_.cloudBackups() && model_.cloudDownloads() && model_.cloudAttachments();
}

std::int64_t CloudPage::totalBytes() const {
    return summedBytes(orEmpty(model_.cloudBackups())) + summedBytes(orEmpty(model_.cloudDownloads())) +
           summedBytes(orEmpty(model_.cloudAttachments()));
}

std::vector<Wrenbase::DeviceBackup> CloudPage::backupsToMove() const {
    return ticked(orEmpty(model_.cloudBackups()), selectedBackups_);
}

std::vector<Wrenbase::CloudFile> CloudPage::downloadsToRemove() const {
    return ticked(orEmpty(model_.cloudDownloads()), selectedCloud_);
}

// MARK: Texts

std::optional<CloudPage::Rest> CloudPage::restSummary(const std::vector<Wrenbase::CloudFile>& list,
                                                      std::size_t limit) {
    // With a limit of 5, a list of 7 gives a count of 2 and the bytes of the items at index 5 and
    // 6. A list of exactly 5 gives nothing, so a rest is never reported with a count of 0.
    if (list.size() <= limit) {
        return std::nullopt;
    }
    Rest rest;
    for (std::size_t i = limit; i < list.size(); ++i) {
        ++rest.count;
        rest.bytes += list[i].bytes;
    }
    return rest;
}

// Everything that does not start with "iPad" gets the phone symbol, a backup without a product
// type included.
std::string CloudPage::backupSymbol(const Wrenbase::DeviceBackup& backup) {
    return backup.productType && backup.productType->starts_with("iPad") ? "ipad" : "iphone";
}

QString CloudPage::backupDetail(const Wrenbase::DeviceBackup& backup) {
    QStringList parts;
    if (backup.lastBackup) {
        // QDateTime counts milliseconds from the epoch and gives local time, so the day shown is
        // the one in the user's time zone.
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(backup.lastBackup->time_since_epoch())
                .count();
        const QDate day = QDateTime::fromMSecsSinceEpoch(ms).date();
        //: %1 is a date with day, abbreviated month and year
        parts << tr("Backed up %1").arg(QLocale().toString(day, QStringLiteral("d MMM yyyy")));
    }
    if (backup.isEncrypted) {
        parts << tr("Encrypted");
    }
    return parts.join(QStringLiteral(" · "));
}

QString CloudPage::attachmentSource(const std::filesystem::path& file, const std::filesystem::path& home) {
    // Only the mail application's own download folder makes a file a mail attachment; a Messages file that
    // merely has "/Mail" somewhere in its path stays a Messages file.
    const std::filesystem::path folder =
        (home / "Library/Containers/com.apple.mail/Data/Library/Mail Downloads").lexically_normal();
    // Normalised like the folder, so that a ".." in the path cannot make a file elsewhere look as
    // if it lay inside.
    const std::filesystem::path normal = file.lexically_normal();
    // Compares whole path components, not characters, so a sibling folder named "Mail Downloads 2"
    // does not match. The file is inside when the folder's components are used up and the file
    // still has some left; the folder itself therefore does not count.
    auto inside = std::mismatch(folder.begin(), folder.end(), normal.begin(), normal.end());
    const bool mail = inside.first == folder.end() && inside.second != normal.end();
    return mail ? tr("Mail") : tr("Messages");
}

QString CloudPage::countsText(std::size_t backups, std::size_t downloads, std::size_t attachments) {
    // tr() takes the number for %n as an int.
    const auto count = [](std::size_t n) { return static_cast<int>(n); };
    return QStringList{tr("%n backups", nullptr, count(backups)),
                       tr("%n iCloud downloads", nullptr, count(downloads)),
                       tr("%n attachments", nullptr, count(attachments))}
        .join(QStringLiteral(" · "));
}

// With nothing ticked the title names no size; refreshButtons() disables the button in that same
// case.
QString CloudPage::moveButtonTitle(const std::vector<Wrenbase::DeviceBackup>& toMove) {
    if (toMove.empty()) {
        return tr("Move to Trash");
    }
    return tr("Move %1 to Trash").arg(formatBytes(summedBytes(toMove)));
}

QString CloudPage::removeButtonTitle(const std::vector<Wrenbase::CloudFile>& toRemove) {
    if (toRemove.empty()) {
        return tr("Remove downloads");
    }
    return tr("Remove %1 of downloads").arg(formatBytes(summedBytes(toRemove)));
}

QString CloudPage::moveDialogTitle(std::size_t count) {
    return tr("Move %n device backups to the Trash?", nullptr, static_cast<int>(count));
}

QString CloudPage::removeDialogTitle(std::int64_t bytes) {
    return tr("Remove %1 of iCloud downloads from this Mac?").arg(formatBytes(bytes));
}

QString CloudPage::removalNotice(std::int64_t removedBytes, std::int64_t leftAlone) {
    QString text =
        tr("Removed %1 of downloads. The files are still in iCloud Drive.").arg(formatBytes(removedBytes));
    if (leftAlone > 0) {
        text += QLatin1Char(' ') + tr("%n items were left alone because they are in use or protected.",
                                      nullptr, static_cast<int>(leftAlone));
    }
    return text;
}

// The model removes candidates, so a backup is turned into one. The outcome names the candidate by
// its id, while the url leads back to the tick in selectedBackups_; moveBackups() needs both.
Wrenbase::CleanupCandidate CloudPage::candidate(const Wrenbase::DeviceBackup& backup) {
    Wrenbase::CleanupCandidate item(backup.url, backup.bytes, Wrenbase::CleanupKind::deviceBackup,
                                    Wrenbase::RebuildCost::irreversible, backup.lastBackup, std::nullopt,
                                    false, std::nullopt, {});
    item.stamp = backup.stamp;
    return item;
}

// MARK: Loading

void CloudPage::load() {
    DiskEngine& engine = model_.engine();
    auto backups = engine.deviceBackups();
    auto downloads = engine.iCloudDownloads();
    auto attachments = engine.mailAttachments();
    // The three run side by side; their lists are stored in this order, each as soon as it can be. The
    // results land in the model even when the page has gone meanwhile.
    AppModel* model = &model_;
    watchFuture(model, backups,
                [model, downloads, attachments](const QFuture<std::vector<Wrenbase::DeviceBackup>>& done) {
                    applyBackups(*model, done);
                    watchFuture(
                        model, downloads,
                        [model, attachments](const QFuture<std::vector<Wrenbase::CloudFile>>& files) {
                            // A listing without a result is stored as an empty list, not left
                            // unset. Otherwise loaded() would stay false and the page would go on
                            // measuring.
                            model->setCloudDownloads(valueOr(files, std::vector<Wrenbase::CloudFile>{}));
                            watchFuture(model, attachments,
                                        [model](const QFuture<std::vector<Wrenbase::CloudFile>>& found) {
                                            // The last of the three to be stored: when all were
                                            // missing, loaded() can turn true only here.
                                            model->setCloudAttachments(
                                                valueOr(found, std::vector<Wrenbase::CloudFile>{}));
                                        });
                        });
                });
}

void CloudPage::fetchBackups(std::function<void()> then) {
    AppModel* model = &model_;
    QPointer<CloudPage> self(this);
    // The watch hangs on the model, so the fetched list is stored even when the page has gone.
    // `then` works on the page, so it runs only while `self` still points to one.
    watchFuture(
        model, model_.engine().deviceBackups(),
        [model, self, then = std::move(then)](const QFuture<std::vector<Wrenbase::DeviceBackup>>& done) {
            applyBackups(*model, done);
            if (self && then) {
                then();
            }
        });
}

// MARK: Operations

void CloudPage::toggleBackup(const std::string& path) {
    // erase() returns how many entries it removed, so 0 means that the path was not ticked and has
    // to be added.
    if (!selectedBackups_.erase(path)) {
        selectedBackups_.insert(path);
    }
    // Ticks are not part of listKey(), so this refresh sets the boxes and the buttons without
    // rebuilding the rows.
    refresh();
}

void CloudPage::toggleDownload(const std::string& path) {
    if (!selectedCloud_.erase(path)) {
        selectedCloud_.insert(path);
    }
    refresh();
}

void CloudPage::askToMove() {
    confirmBackups_ = true;
    present(true);
}

void CloudPage::askToRemoveDownloads() {
    confirmDownloads_ = true;
    present(false);
}

void CloudPage::present(bool backups) {
    if (confirmation_) {
        // Cut off before it is closed, so that closing the earlier question does not count as an
        // answer to it. The box then deletes itself.
        confirmation_->disconnect(this);
        confirmation_->close();
    }
    auto* box = new QMessageBox(this);
    box->setAttribute(Qt::WA_DeleteOnClose, true);
    box->setIcon(QMessageBox::Warning);
    if (backups) {
        // The count is the one at the time of asking; moveBackups() works out the ticked backups
        // again once the answer is there.
        box->setText(moveDialogTitle(backupsToMove().size()));
        box->setInformativeText(
            tr("If this is the only backup of a device, back it up again first: in iCloud or "
               "by connecting it to this Mac."));
    } else {
        box->setText(removeDialogTitle(summedBytes(downloadsToRemove())));
        box->setInformativeText(
            tr("The files stay in iCloud Drive and download again when you open them. Files "
               "you keep or have open are left alone."));
    }
    QPushButton* act =
        box->addButton(backups ? tr("Move to Trash") : tr("Remove downloads"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box->addButton(tr("Cancel"), QMessageBox::RejectRole);
    // Cancel is both the default and the escape button, so neither Return nor Escape removes
    // anything by accident.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    connect(box, &QMessageBox::finished, this, [this, box, act, backups] {
        // The clicked button is compared, not the result code, which has no standard value for
        // buttons added with a title of their own.
        const bool confirmed = box->clickedButton() == act;
        (backups ? confirmBackups_ : confirmDownloads_) = false;
        if (confirmed) {
            backups ? moveBackups() : removeDownloads();
        }
    });
    box->setWindowModality(Qt::WindowModal);
    confirmation_ = box;
    // Returns at once, unlike exec(); the answer arrives in the handler above, so everything has
    // to be connected and stored before this call.
    box->open();
}

void CloudPage::moveBackups() {
    std::vector<Wrenbase::CleanupCandidate> candidates;
    for (const auto& backup : backupsToMove()) {
        candidates.push_back(candidate(backup));
    }
    // Taken while the old rows and ticks still stand; the removal and the fetch after it change
    // both.
    actionStarts(this, focusRows(), firstTicked(backupRows_, selectedBackups_));
    // While this is set, refreshButtons() keeps both buttons disabled, so no second removal can be
    // started from them.
    working_ = true;
    refresh();
    auto removal =
        model_.removeCandidates(candidates, tr("Moving backups to Trash"), std::nullopt, true, true);
    watchFuture(this, removal, [this, candidates](const QFuture<AppModel::RemovalOutcome>& done) {
        const AppModel::RemovalOutcome outcome = valueOr(done, AppModel::RemovalOutcome{});
        // Only what was really removed loses its tick. If two of three backups are in removedIDs,
        // the third stays ticked and the button goes on naming its size.
        for (const auto& item : candidates) {
            if (outcome.removedIDs.contains(item.id)) {
                selectedBackups_.erase(item.url.native());
            }
        }
        // The working state lasts until the new list is stored, so that the buttons do not come
        // back while the old list is still shown.
        fetchBackups([this] {
            working_ = false;
            // Raised before refresh(), which hands the value on to the scaffold.
            ++burst_;
            refresh();
            actionEnded(this);
        });
    });
}

void CloudPage::removeDownloads() {
    // The question promises that kept files are left alone, so nothing is evicted while the keep
    // list cannot be read. Returning before working_ is set leaves ticks and buttons as they were.
    if (model_.settings().keepListUnreadable()) {
        model_.setLastNotice(keepListNotice(model_.settings()));
        return;
    }
    // A copy of what was asked for; it is compared further down with the list fetched after the
    // eviction.
    const std::vector<Wrenbase::CloudFile> files = downloadsToRemove();
    actionStarts(this, focusRows(), firstTicked(downloadRows_, selectedCloud_));
    working_ = true;
    refresh();
    watchFuture(
        this, model_.engine().evictICloudDownloads(files), [this, files](const QFuture<std::int64_t>& done) {
            const std::int64_t removed = valueOr(done, std::int64_t{0});
            // All download ticks go, even those of files that were left alone; the notice counts
            // these instead. moveBackups() differs here and keeps the ticks of what stayed.
            selectedCloud_.clear();
            watchFuture(this, model_.engine().iCloudDownloads(),
                        [this, files, removed](const QFuture<std::vector<Wrenbase::CloudFile>>& fetched) {
                            const auto listed = valueOr(fetched, std::vector<Wrenbase::CloudFile>{});
                            model_.setCloudDownloads(listed);
                            std::int64_t left = 0;
                            for (const auto& file : files) {
                                // Adds 1 for a file whose url the new listing still holds: with
                                // five files asked for and two still listed, `left` ends at 2.
                                left += std::any_of(
                                    listed.begin(), listed.end(),
                                    [&](const Wrenbase::CloudFile& item) { return item.url == file.url; });
                            }
                            notice_ = removalNotice(removed, left);
                            working_ = false;
                            ++burst_;
                            refresh();
                            // Comes after refresh(), which has put the notice into the bar's note
                            // by then.
                            actionEnded(this, bar_->note());
                        });
        });
}

// Puts the rows of both lists that can be ticked into one sequence, backups first. The check boxes
// belong to the present view, so the sequence is made anew for each use and not kept across a
// rebuild.
ActionFocus::Rows CloudPage::focusRows() const {
    Rows rows;
    for (const auto* list : {&backupRows_, &downloadRows_}) {
        for (SelectableRow* row : *list) {
            rows.emplace_back(row->path(), row->checkBox());
        }
    }
    return rows;
}

// Goes by the order of the rows on the page, not by that of the set, which sorts by path. An empty
// string means that no row is ticked.
std::string CloudPage::firstTicked(const std::vector<SelectableRow*>& rows,
                                   const std::set<std::string>& ticked) {
    for (const SelectableRow* row : rows) {
        if (ticked.contains(row->path())) {
            return row->path();
        }
    }
    return {};
}

bool CloudPage::focusAfterAction() {
    return focusRowAfterAction(focusRows());
}

void CloudPage::previewFile(const std::filesystem::path& file) {
    preview_ = file;
    // If a second file is opened while the first is shown, the number goes from 1 to 2. The first
    // dialog's callback still carries 1, does not match, and leaves preview_ to the second.
    const std::uint64_t generation = ++previewGeneration_;
    PreviewDialog::present(QFile::decodeName(file.c_str()), this, [this, generation] {
        // A later preview owns the field.
        if (generation == previewGeneration_) {
            preview_.reset();
        }
    });
}

void CloudPage::revealFile(const std::filesystem::path& file) {
    Workspace::shared().revealFile(file);
}

// MARK: Frame

std::uint64_t CloudPage::listKey() const {
    const auto path = [](const auto& item) -> const std::string& { return item.url.native(); };
    // Built from the paths and the unreadable flag. The ticks are left out on purpose: with them
    // in the key, each click would rebuild the list.
    const std::uint64_t parts[] = {
        idsHash(orEmpty(model_.cloudBackups()), path), idsHash(orEmpty(model_.cloudDownloads()), path),
        idsHash(orEmpty(model_.cloudAttachments()), path), model_.cloudBackupsUnreadable() ? 1u : 0u};
    std::uint64_t key = 0;
    for (std::uint64_t part : parts) {
        // Multiplying before the exclusive or makes the position count: the parts 2 and 3 give
        // 2000005, while 3 and 2 give 3000011. Overflow is harmless, as unsigned arithmetic wraps.
        key = key * 1'000'003ULL ^ part;
    }
    return key;
}

void CloudPage::refresh() {
    const bool isLoaded = loaded();
    // A scan emptied the caches while the page is shown: load again.
    if (wasLoaded_ && !isLoaded) {
        load();
    }
    // Kept for the next call. A load starts only on the step from loaded to not loaded, so the
    // refreshes that follow while its lists come in do not start another.
    wasLoaded_ = isLoaded;

    const std::int64_t total = totalBytes();
    scaffold_->setHeadline(isLoaded ? formatBytes(total) : tr("Measuring…"), static_cast<double>(total));
    scaffold_->setDetail(isLoaded
                             ? std::optional<QString>(countsText(orEmpty(model_.cloudBackups()).size(),
                                                                 orEmpty(model_.cloudDownloads()).size(),
                                                                 orEmpty(model_.cloudAttachments()).size()))
                             : std::nullopt);
    scaffold_->setScanning(!isLoaded || working_);
    scaffold_->setBurst(burst_);

    // Missing lists are tested first, because they too add up to 0 and must not pass for an empty
    // Mac. An unreadable backups folder goes to the list even with a total of 0, since nobody
    // knows then that there are no backups.
    if (!isLoaded) {
        showContent(Content::loading);
    } else if (total == 0 && !model_.cloudBackupsUnreadable()) {
        showContent(Content::empty);
    } else {
        showContent(Content::list);
    }
    // Has to follow showContent(), which may just have made new rows and buttons; ticks, titles
    // and enabled states are set here.
    refreshButtons();
    // Once a removal of downloads has set notice_, its text takes the place of the standing one.
    bar_->setNote(notice_.value_or(
        tr("Nothing here is selected for you. Backups go to the Trash; iCloud files stay in iCloud.")));
    bar_->setWorking(working_);
}

QWidget* CloudPage::contentView() const {
    return content_->view();
}

void CloudPage::showContent(Content content) {
    // Only the list depends on the data and needs a key; the other two states are told apart by
    // their number alone.
    const std::optional<std::uint64_t> key =
        content == Content::list ? std::optional(listKey()) : std::nullopt;
    if (content_->shows(static_cast<int>(content), key)) {
        return;
    }
    // These point to widgets of the view about to be replaced. They are cleared before the new one
    // is made, so that in the loading and empty states refreshButtons() finds no rows and no
    // buttons to touch.
    backupRows_.clear();
    downloadRows_.clear();
    attachmentRows_.clear();
    blocks_.clear();
    accessNotice_ = nullptr;
    moveButton_ = nullptr;
    removeButton_ = nullptr;
    QWidget* view = nullptr;
    switch (content) {
    case Content::loading:
        view = new SectionEmptyState("icloud.fill", sectionHex(AppSection::cloud),
                                     tr("Looking at backups and iCloud Drive…"), true);
        break;
    case Content::empty:
        view = new SectionEmptyState(
            "checkmark.seal.fill", 0x5BDB75,
            tr("No device backups, iCloud downloads or big attachments on this Mac."), false);
        break;
    case Content::list:
        view = makeSectionList();
        break;
    }
    // The number and key stored here are what the test at the top compares at the next call.
    content_->setView(view, static_cast<int>(content), key);
    shown_ = content;
}

void CloudPage::refreshButtons() {
    for (SelectableRow* row : backupRows_) {
        // The set holds the truth and the box follows it, so rows made anew get their ticks back
        // here.
        row->setChecked(selectedBackups_.contains(row->path()));
    }
    for (SelectableRow* row : downloadRows_) {
        row->setChecked(selectedCloud_.contains(row->path()));
    }
    // Null unless the present view has this button.
    if (moveButton_) {
        const auto toMove = backupsToMove();
        moveButton_->setText(moveButtonTitle(toMove));
        moveButton_->setEnabled(!toMove.empty() && !working_);
        // The title changes its width with the size it names, so the layout is told to measure the
        // button again.
        moveButton_->updateGeometry();
    }
    if (removeButton_) {
        const auto toRemove = downloadsToRemove();
        removeButton_->setText(removeButtonTitle(toRemove));
        removeButton_->setEnabled(!toRemove.empty() && !working_);
        removeButton_->updateGeometry();
    }
}

} // namespace Spacewren
