// The scrolling list of the iCloud and backups page: the access notice, then one block per non-empty list,
// each with its title, explanation, header button and a card of rows.
#include "Spacewren/Pages/CloudPage.h"

#include "Spacewren/Design/Card.h"
#include "Spacewren/Design/CheckBox.h"
#include "Spacewren/Design/ElidedLabel.h"
#include "Spacewren/Design/FileIcon.h"
#include "Spacewren/Design/KindTexts.h"
#include "Spacewren/Design/SizeColumn.h"
#include "Spacewren/Design/TextStyle.h"
#include "Spacewren/Design/Theme.h"
#include "Spacewren/Design/ThemedButton.h"
#include "Spacewren/Model/AppModel.h"
#include "Spacewren/Pages/GrantAccessAction.h"
#include "Spacewren/Pages/MoreRowsNote.h"
#include "Spacewren/Pages/PageScrollArea.h"
#include "Spacewren/Pages/PageSymbol.h"
#include "Spacewren/Services/AppSection.h"
#include "Spacewren/Services/ByteText.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace Spacewren {

namespace {

// Takes only the last component of the path and decodes it from the file system's bytes through
// Qt, so names outside ASCII come out right. A path that ends in a slash has no last component and
// gives an empty string.
QString fileName(const std::filesystem::path& path) {
    return QFile::decodeName(path.filename().c_str());
}

QLabel* detailLabel(const QString& text) {
    return styledLabel(text, systemFont(11.5), Theme::textTertiary());
}

// Title over detail, the title cut in the middle when too long.
QWidget* titleColumn(const QString& title, QLabel* detail) {
    // Built without a parent; the layout of the row it is added to takes it over, so a caller that
    // never places it has to delete it.
    auto* texts = new QWidget;
    auto* column = new QVBoxLayout(texts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(new ElidedLabel(title, systemFont(14), Theme::text(), Qt::ElideMiddle));
    column->addWidget(detail);
    return texts;
}

// The button shows a symbol and no text, so the help text has to serve as both tooltip and
// accessible name. A caller may replace the accessible name afterwards, as AttachmentRow does.
QAbstractButton* symbolButton(const std::string& symbol, const QString& help) {
    auto* button = new QuietButton(QString());
    button->setSymbol(symbol);
    button->setToolTip(help);
    button->setAccessibleName(help);
    return button;
}

} // namespace

// The row becomes the parent of the icon through its layout, so the caller must not delete the
// icon or share it between rows. The callback is kept as a member because two paths need it: the
// check box, and a click elsewhere on the row.
CloudPage::SelectableRow::SelectableRow(std::string path, bool checked, QWidget* icon, const QString& title,
                                        const QString& detail, std::int64_t bytes,
                                        std::function<void()> onToggle)
    : RowBackground(8, 0.04, std::nullopt), path_(std::move(path)), onToggle_(std::move(onToggle)),
      title_(title), detail_(detail) {
    setFixedHeight(46);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(12);
    // Uses the member onToggle_, since the parameter onToggle was already moved from in the
    // initializer list and may be empty by now.
    checkBox_ = new CheckBox(checked ? CheckBox::State::on : CheckBox::State::off, title, onToggle_);
    // A reader on the box hears the rest of the row: its detail and its size.
    QStringList told{detail, formatBytes(bytes)};
    // Drops empty parts before joining: with no detail the description is just the size, without a
    // leading comma.
    told.removeAll(QString());
    checkBox_->setAccessibleDescription(told.join(QStringLiteral(", ")));
    row->addWidget(checkBox_, 0, Qt::AlignVCenter);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    // Stretch 1 here against 0 for the other parts gives the texts all the spare width, which
    // keeps the size at the right edge however long the title is.
    row->addWidget(titleColumn(title, detailLabel(detail)), 1, Qt::AlignVCenter);
    row->addWidget(new SizeColumn(bytes), 0, Qt::AlignVCenter);
}

// Changes only how the box looks. The tick itself lives in the page's selectedBackups_ or
// selectedCloud_, so the caller has to keep the two in step.
void CloudPage::SelectableRow::setChecked(bool checked) {
    checkBox_->setState(checked ? CheckBox::State::on : CheckBox::State::off);
}

QString CloudPage::SelectableRow::title() const {
    return title_;
}

QString CloudPage::SelectableRow::detail() const {
    return detail_;
}

// Accepting the press makes this row the receiver of the matching release and keeps the event from
// going on to the parent.
void CloudPage::SelectableRow::mousePressEvent(QMouseEvent* event) {
    clicks_.press(*event);
    event->accept();
}

// Toggles only when the tracker, which saw the press, counts this release as a click on the row.
// The callback runs last, so nothing here touches the row after it, and an empty callback is
// skipped because calling it would throw.
void CloudPage::SelectableRow::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = clicks_.release(*event, *this);
    event->accept();
    if (click && onToggle_) {
        onToggle_();
    }
}

// Has no check box and no mouse handling of its own: the two buttons are its only actions. Both
// callbacks go straight into the connections without a test for empty, so they must be callable.
CloudPage::AttachmentRow::AttachmentRow(const Wrenbase::CloudFile& file, const QString& source,
                                        std::function<void()> onPreview, std::function<void()> onReveal)
    : RowBackground(8, 0.04, std::nullopt), path_(file.url.native()), source_(source) {
    setFixedHeight(44);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(12);
    row->addWidget(new FileIcon(QFile::decodeName(file.url.c_str()), 22), 0, Qt::AlignVCenter);
    const QString name = fileName(file.url);
    row->addWidget(titleColumn(name, detailLabel(source)), 1, Qt::AlignVCenter);
    // Every row has both buttons: a reader hears which file each acts on.
    previewButton_ = symbolButton("eye", tr("Quick Look"));
    // Replaces the general name that symbolButton set; the tooltip keeps the short text.
    previewButton_->setAccessibleName(
        tr("Quick Look %1", "Button, accessibility; placeholder is an attachment's file name").arg(name));
    QObject::connect(previewButton_, &QAbstractButton::clicked, this, std::move(onPreview));
    row->addWidget(previewButton_, 0, Qt::AlignVCenter);
    revealButton_ = symbolButton("folder", tr("Show in Finder"));
    revealButton_->setAccessibleName(
        tr("Show %1 in Finder", "Button, accessibility; placeholder is an attachment's file name").arg(name));
    QObject::connect(revealButton_, &QAbstractButton::clicked, this, std::move(onReveal));
    row->addWidget(revealButton_, 0, Qt::AlignVCenter);
    row->addWidget(new SizeColumn(file.bytes), 0, Qt::AlignVCenter);
}

QWidget* CloudPage::makeAccessNotice() {
    auto* inside = new QWidget;
    auto* row = new QHBoxLayout(inside);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(12);
    row->addWidget(new PageSymbol("lock.fill", hexColor(sectionHex(AppSection::cloud)), 15, QSize(15, 15)), 0,
                   Qt::AlignVCenter);
    auto* text =
        styledLabel(tr("macOS didn't let Spacewren open the iPhone and iPad backups folder. Turn on Full "
                       "Disk Access to see them."),
                    systemFont(13), Theme::textTertiary());
    text->setWordWrap(true);
    row->addWidget(text, 1, Qt::AlignVCenter);
    row->addSpacing(12);
    auto* grant = new AccentButton(tr("Turn On Full Disk Access"), sectionHex(AppSection::cloud));
    connect(grant, &QAbstractButton::clicked, this, [this] { grantAccessAction(model_); });
    row->addWidget(grant, 0, Qt::AlignVCenter);
    accessNotice_ = card(inside, Theme::cardStroke());
    return accessNotice_;
}

// Builds one section and records it in blocks_, so the order of calls is the order sectionTitles
// and restNotes report. The button may be null, which leaves the header with its title alone. The
// rows pass to the card's inner widget, and an absent rest adds no note.
QWidget* CloudPage::makeBlock(const QString& title, const QString& explanation, QAbstractButton* button,
                              const std::vector<QWidget*>& rows, std::optional<Rest> rest) {
    auto* block = new QWidget;
    // The object name carries data: sectionTitles reads the titles back from it.
    block->setObjectName(title);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(styledLabel(title, systemFont(15, QFont::DemiBold), Theme::text()), 0,
                      Qt::AlignVCenter);
    header->addStretch(1);
    if (button) {
        header->addWidget(button, 0, Qt::AlignVCenter);
    }
    // The header layout has no parent until this call, which also hands its label and button to
    // the block.
    column->addLayout(header);
    auto* about = styledLabel(explanation, systemFont(12), Theme::textTertiary());
    about->setWordWrap(true);
    column->addWidget(about);

    auto* inside = new QWidget;
    auto* stack = new QVBoxLayout(inside);
    stack->setContentsMargins(0, 4, 0, 4);
    stack->setSpacing(0);
    for (QWidget* row : rows) {
        stack->addWidget(row);
    }
    if (rest) {
        stack->addWidget(new MoreRowsNote(static_cast<int>(rest->count), rest->bytes));
    }
    column->addWidget(card(inside, Theme::cardStroke()));
    blocks_.push_back(block);
    return block;
}

// Builds the whole list anew from the model's caches and the page's ticks. On the way it appends
// to blocks_ and the three row vectors and sets accessNotice_, moveButton_ and removeButton_, but
// clears none of them. They must be reset before each call, or they would mix in pointers from an
// earlier list.
QWidget* CloudPage::makeSectionList() {
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(26);

    // Tested apart from the lists, so the notice can stand above other blocks or alone.
    if (model_.cloudBackupsUnreadable()) {
        column->addWidget(makeAccessNotice());
    }

    // An absent cache reads as an empty list, so no block is made for it. As one branch is a
    // temporary, the conditional yields a copy of the cache, which the reference keeps alive until
    // the function returns.
    const auto& backups =
        model_.cloudBackups() ? *model_.cloudBackups() : std::vector<Wrenbase::DeviceBackup>{};
    if (!backups.empty()) {
        std::vector<QWidget*> rows;
        for (const auto& backup : backups) {
            const std::string path = backup.url.native();
            // The callback captures the path by value, since it runs long after the loop variable
            // and the copied list are gone.
            auto* row =
                new SelectableRow(path, selectedBackups_.contains(path),
                                  new PageSymbol(backupSymbol(backup),
                                                 hexColor(sectionHex(AppSection::cloud)), 15, QSize(22, 22)),
                                  QString::fromStdString(backup.deviceName), backupDetail(backup),
                                  backup.bytes, [this, path] { toggleBackup(path); });
            backupRows_.push_back(row);
            rows.push_back(row);
        }
        // Made with an empty title that nothing in this function fills; moveButton_ keeps the
        // button reachable for that.
        auto* button = new AccentButton(QString(), sectionHex(AppSection::cloud));
        connect(button, &QAbstractButton::clicked, this, &CloudPage::askToMove);
        moveButton_ = button;
        // Backups have no row limit, so every one is drawn and there is no rest to sum.
        column->addWidget(makeBlock(
            tr("iPhone and iPad backups"),
            tr("Made when a device synced with this Mac. Keep the newest one of each device you still use."),
            button, rows, std::nullopt));
    }

    const auto& downloads =
        model_.cloudDownloads() ? *model_.cloudDownloads() : std::vector<Wrenbase::CloudFile>{};
    if (!downloads.empty()) {
        std::vector<QWidget*> rows;
        // Read once, so that the last-used texts of all rows are measured from the same moment.
        const Wrenbase::Date now = model_.now();
        // Rows keep the order of the cache, and the limit cuts off its tail. With 75 downloads, 60
        // get a row and restSummary, given the same limit, accounts for the other 15.
        for (std::size_t i = 0; i < downloads.size() && i < downloadRowLimit; ++i) {
            const Wrenbase::CloudFile& file = downloads[i];
            const std::string path = file.url.native();
            auto* row = new SelectableRow(path, selectedCloud_.contains(path),
                                          new FileIcon(QFile::decodeName(file.url.c_str()), 22),
                                          fileName(file.url), lastUsedText(file.lastOpened, now), file.bytes,
                                          [this, path] { toggleDownload(path); });
            downloadRows_.push_back(row);
            rows.push_back(row);
        }
        auto* button = new AccentButton(QString(), sectionHex(AppSection::cloud));
        connect(button, &QAbstractButton::clicked, this, &CloudPage::askToRemoveDownloads);
        removeButton_ = button;
        column->addWidget(
            makeBlock(tr("iCloud Drive files on this Mac"),
                      tr("Already safe in iCloud. Removing the download frees the space; the file "
                         "stays in iCloud Drive and downloads again when you open it."),
                      button, rows, restSummary(downloads, downloadRowLimit)));
    }

    const auto& attachments =
        model_.cloudAttachments() ? *model_.cloudAttachments() : std::vector<Wrenbase::CloudFile>{};
    if (!attachments.empty()) {
        std::vector<QWidget*> rows;
        // Dereferenced without a test, so the home hook must be set whenever there are
        // attachments.
        const std::filesystem::path home = *model_.hooks().home;
        for (std::size_t i = 0; i < attachments.size() && i < attachmentRowLimit; ++i) {
            const Wrenbase::CloudFile& file = attachments[i];
            // Each callback holds its own copy of the path, because file refers into a list that
            // ends with this function.
            auto* row = new AttachmentRow(
                file, attachmentSource(file.url, home), [this, url = file.url] { previewFile(url); },
                [this, url = file.url] { revealFile(url); });
            attachmentRows_.push_back(row);
            rows.push_back(row);
        }
        // Passes no button: attachments can't be ticked or removed from this page.
        column->addWidget(
            makeBlock(tr("Messages and Mail attachments"),
                      tr("Shown so you know what's there. Delete them inside Messages or Mail, so "
                         "conversations don't point at missing files."),
                      nullptr, rows, restSummary(attachments, attachmentRowLimit)));
    }
    // Takes up the spare height, so a short list stays at the top instead of spreading out.
    column->addStretch(1);
    return new PageScrollArea(list);
}

// The access notice never appears here, as it isn't made by makeBlock.
QStringList CloudPage::sectionTitles() const {
    QStringList titles;
    for (const QWidget* block : blocks_) {
        titles << block->objectName();
    }
    return titles;
}

// Searches each block at every depth, because a note sits inside the card and not directly under
// the block. With 75 downloads and 45 attachments it gives two texts, for 15 and then 5 items.
QStringList CloudPage::restNotes() const {
    QStringList notes;
    for (const QWidget* block : blocks_) {
        for (const MoreRowsNote* note : block->findChildren<MoreRowsNote*>()) {
            notes << MoreRowsNote::text(note->count(), note->bytes());
        }
    }
    return notes;
}

} // namespace Spacewren
