/*
 * Draws one deletion-log entry as a fixed-height row and turns its status and mode into symbol,
 * colour and words. The constructor builds the row once from static helpers that depend only on
 * the entry, so a changed entry needs a new row. The helpers test statuses one after another and
 * end in a failure look for those they don't name. The put-back callback decides whether the row
 * gets a button, and the context menu is made afresh on each request.
 */
#include "Spacewren/Pages/HistoryRow.h"

#include "Spacewren/Design/AbbreviatedPath.h"
#include "Spacewren/Design/ElidedLabel.h"
#include "Spacewren/Design/SizeColumn.h"
#include "Spacewren/Design/TextStyle.h"
#include "Spacewren/Design/Theme.h"
#include "Spacewren/Design/ThemedButton.h"
#include "Spacewren/Model/RemovalReasonText.h"
#include "Spacewren/Pages/PageFormat.h"
#include "Spacewren/Pages/PageSymbol.h"

#include "Wrenbase/Removal/InterruptedDeletion.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QVBoxLayout>

#include <filesystem>

namespace Spacewren {

using Wrenbase::DeletionLogEntry;
using Wrenbase::LogMode;
using Wrenbase::LogStatus;

HistoryRow::HistoryRow(DeletionLogEntry entry, std::function<void()> onPutBack, QWidget* parent)
    : RowBackground(8, 0.04, std::nullopt, parent), entry_(std::move(entry)),
      onPutBack_(std::move(onPutBack)) {
    // Fixed, so rows have the same height whatever their texts; long titles and paths are
    // shortened by their labels instead.
    setFixedHeight(46);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 0, 10, 0);
    layout->setSpacing(12);

    // From here on the member is read, not the parameter, which was moved into it.
    layout->addWidget(new PageSymbol(symbol(entry_), tint(entry_), 13, QSize(18, 18)), 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    title_ = new ElidedLabel(titleText(entry_), systemFont(14), Theme::text());
    title_->setObjectName(QStringLiteral("title"));
    // Elided in the middle, so both the status at the start and the end of the path stay readable
    // in a narrow window.
    detail_ = new ElidedLabel(detailText(entry_), systemFont(12), Theme::textTertiary(), Qt::ElideMiddle);
    detail_->setObjectName(QStringLiteral("detail"));
    detail_->setToolTip(detailToolTip(entry_));
    texts->addWidget(title_);
    texts->addWidget(detail_);
    layout->addLayout(texts, 1);
    layout->addSpacing(12);

    // Tests the member, since the parameter was moved from. Without a callback putBack_ stays
    // null, which is how putBackButton() reports that there is no action.
    if (onPutBack_) {
        auto* button = new QuietButton(tr("Put back"));
        button->setToolTip(tr("Move it from the Trash back to where it was"));
        // Every row has one: a reader tells them apart by the item's name.
        button->setAccessibleName(
            tr("Put back %1", "Trash row button, accessibility; the item's name").arg(titleText(entry_)));
        connect(button, &QAbstractButton::clicked, this, [this] {
            if (onPutBack_) {
                onPutBack_();
            }
        });
        putBack_ = button;
        layout->addWidget(button, 0, Qt::AlignVCenter);
    }

    auto* time = styledLabel(timeText(entry_), systemFont(12), Theme::textTertiary());
    time->setObjectName(QStringLiteral("time"));
    layout->addWidget(time, 0, Qt::AlignVCenter);
    layout->addWidget(new SizeColumn(entry_.bytes), 0, Qt::AlignVCenter);

    // Read as one line by assistive technology: the title, then the status and folder, the time and size.
    setAccessibleName(titleText(entry_));
    // The same helpers feed the visible labels, so spoken and shown texts agree.
    setAccessibleDescription(QStringList{detailText(entry_), timeText(entry_), bytesText(entry_.bytes)}.join(
        QStringLiteral(", ")));
}

HistoryRow::~HistoryRow() = default;

// Mode matters only for a trashed entry: emptying the Trash gets the bin, an ordinary move the
// check mark. A deletion cut short shares the symbol of a finished one, and its words tell them
// apart.
std::string HistoryRow::symbol(const DeletionLogEntry& entry) {
    if (entry.status == LogStatus::trashed) {
        return entry.mode == LogMode::emptyTrash ? "trash.fill" : "checkmark.circle.fill";
    }
    if (entry.status == LogStatus::deleted || entry.status == Wrenbase::InterruptedDeletion::partlyDone) {
        return "bolt.circle.fill";
    }
    if (entry.status == LogStatus::evicted) {
        return "icloud.and.arrow.up.fill";
    }
    if (entry.status == LogStatus::restored) {
        return "arrow.uturn.backward.circle.fill";
    }
    if (entry.status == LogStatus::skipped) {
        return "minus.circle";
    }
    // Reached by a failed entry and by any status not tested above.
    return "exclamationmark.triangle.fill";
}

// Tests the statuses in the same way as symbol(), so a new status has to be added to both.
// Restored and skipped entries differ in symbol but share the quiet text colour.
QColor HistoryRow::tint(const DeletionLogEntry& entry) {
    if (entry.status == LogStatus::trashed) {
        return entry.mode == LogMode::emptyTrash ? hexColor(0xE5484D) : Theme::success();
    }
    if (entry.status == LogStatus::deleted || entry.status == Wrenbase::InterruptedDeletion::partlyDone) {
        return hexColor(0xE9C941);
    }
    if (entry.status == LogStatus::evicted) {
        return hexColor(0x8EA8FF);
    }
    if (entry.status == LogStatus::restored || entry.status == LogStatus::skipped) {
        return Theme::textTertiary();
    }
    return Theme::danger();
}

// Has no case for a trashed entry, which would fall through to "Couldn't remove"; detailText()
// returns before asking for it.
QString HistoryRow::statusText(const DeletionLogEntry& entry) {
    if (entry.status == LogStatus::deleted) {
        return tr("Deleted");
    }
    if (entry.status == LogStatus::skipped) {
        return tr("Left alone");
    }
    if (entry.status == Wrenbase::InterruptedDeletion::partlyDone) {
        // The size left is optional: without it the words name no amount, while a known amount of
        // zero is still shown.
        const auto left = Wrenbase::InterruptedDeletion::bytesLeft(entry);
        return left ? tr("Partly deleted, %1 left", "History status: a deletion cut short; the size left")
                          .arg(bytesText(*left))
                    : tr("Partly deleted", "History status: a deletion cut short");
    }
    if (entry.status == LogStatus::evicted) {
        return tr("Download removed, still in iCloud");
    }
    if (entry.status == LogStatus::restored) {
        return tr("Put back");
    }
    return tr("Couldn't remove");
}

// The mode is checked before the path, so emptying the Trash is titled by the action whatever path
// was logged. Otherwise the last path component is used: "/a/b/clip.mov" gives "clip.mov".
QString HistoryRow::titleText(const DeletionLogEntry& entry) {
    if (entry.mode == LogMode::emptyTrash) {
        return tr("Emptied the Trash");
    }
    return displayPath(std::filesystem::path(entry.path).filename());
}

QString HistoryRow::detailText(const DeletionLogEntry& entry) {
    const QString path = displayPath(abbreviatedPath(entry.path));
    if (entry.status == LogStatus::trashed) {
        return path;
    }
    QString status = statusText(entry);
    // A recorded reason replaces the general word only for skipped and failed entries, and only
    // when it has a text; otherwise the status word stays.
    if (entry.reason && (entry.status == LogStatus::skipped || entry.status == LogStatus::failed)) {
        if (auto reason = removalReasonText(*entry.reason)) {
            status = *reason;
        }
    }
    return tr("%1 · %2", "History row detail: status, then the path").arg(status, path);
}

QString HistoryRow::detailToolTip(const DeletionLogEntry& entry) {
    // An empty string means no tooltip.
    return entry.status == LogStatus::deleted ? tr("Deleted right away, not kept in the Trash") : QString();
}

QString HistoryRow::timeText(const DeletionLogEntry& entry) {
    // Hours and minutes only, in the locale's order and clock.
    const QLocale locale;
    QString format = locale.timeFormat(QLocale::ShortFormat);
    // Removes seconds where the locale's short format has them: "HH:mm:ss" becomes "HH:mm" and
    // "HH.mm.ss" becomes "HH.mm". An AM/PM marker after them is kept.
    format.remove(QStringLiteral(":ss")).remove(QStringLiteral(".ss"));
    return locale.toString(localDateTime(entry.date).time(), format);
}

// The caller owns the menu. The action captures a copy of the full path, not the abbreviated one
// on the row, so it needs nothing from the row afterwards.
std::unique_ptr<QMenu> HistoryRow::makeContextMenu() {
    auto menu = std::make_unique<QMenu>();
    const QString path = displayPath(entry_.path);
    menu->addAction(tr("Copy path"), [path] {
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(path);
    });
    return menu;
}

void HistoryRow::contextMenuEvent(QContextMenuEvent* event) {
    std::unique_ptr<QMenu> menu = makeContextMenu();
    // exec() blocks until the menu closes, so the local owner keeps it alive long enough and then
    // deletes it.
    menu->exec(event->globalPos());
}

} // namespace Spacewren
