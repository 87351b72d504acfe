/*
 * Builds one list row from a cleanup candidate and turns mouse input on it into callbacks. The
 * constructor stores the candidate first, then fills the child widgets through the text, colour
 * and meter methods, so what they show is fixed when the row is made. The row does not change its
 * own check mark: the box and a click on the row run the same toggle callback, and the new state
 * has to be set on the box from outside.
 */
#include "Spacewren/Design/CandidateRow.h"

#include "Spacewren/Design/AbbreviatedPath.h"
#include "Spacewren/Design/CheckBox.h"
#include "Spacewren/Design/ElidedLabel.h"
#include "Spacewren/Design/FileIcon.h"
#include "Spacewren/Design/KindTexts.h"
#include "Spacewren/Design/PixelMeter.h"
#include "Spacewren/Design/SizeColumn.h"
#include "Spacewren/Design/TextStyle.h"
#include "Spacewren/Design/Theme.h"
#include "Spacewren/Desktop/Workspace.h"
#include "Spacewren/Services/ByteText.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace Spacewren {

namespace {

// Goes through the path's bytes because decodeName applies the platform's file name encoding; on
// macOS it also composes decomposed accents.
QString display(const std::filesystem::path& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
}

} // namespace

void revealInFinder(const std::filesystem::path& path) {
    Workspace::shared().revealFile(path);
}

CandidateRow::CandidateRow(Wrenbase::CleanupCandidate candidate, bool isSelected, std::int64_t maxBytes,
                           const QColor& color, std::optional<QString> detail, bool locked,
                           std::function<void()> onToggle, std::function<void()> onKeep, QWidget* parent)
    : RowBackground(8, 0.04, std::nullopt, parent), candidate_(std::move(candidate)), maxBytes_(maxBytes),
      detail_(std::move(detail)), locked_(locked), onToggle_(std::move(onToggle)),
      onKeep_(std::move(onKeep)) {
    setFixedHeight(46);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 0, 10, 0);
    layout->setSpacing(12);

    // The title is read from candidate_, since the constructor's own parameter has been moved from
    // by now. The box gets a copy of the callback, so Space on it does what a click on the row
    // does.
    checkBox_ =
        new CheckBox(isSelected ? CheckBox::State::on : CheckBox::State::off, displayTitle(), onToggle_);
    checkBox_->setEnabled(!locked_);
    layout->addWidget(checkBox_, 0, Qt::AlignVCenter);

    layout->addWidget(new FileIcon(display(candidate_.url), 22, candidate_.fileKind), 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->setContentsMargins(0, 0, 0, 0);
    auto* name = new ElidedLabel(displayTitle(), systemFont(14), Theme::text(), Qt::ElideRight);
    name->setObjectName(QStringLiteral("title"));
    auto* folder = new ElidedLabel(folderText(), systemFont(12), Theme::textTertiary(), Qt::ElideMiddle);
    folder->setObjectName(QStringLiteral("folder"));
    texts->addWidget(name);
    texts->addWidget(folder);
    // Only this column has a stretch factor, so it takes the spare width and pushes what follows
    // to the right edge.
    layout->addLayout(texts, 1);

    auto* trailing = new ElidedLabel(trailingText(), systemFont(12), trailingColor());
    trailing->setObjectName(QStringLiteral("trailing"));
    trailing->setIdealSize(true);
    layout->addWidget(trailing, 0, Qt::AlignVCenter);

    // A screen reader hears the row in the box: its name, then where the item is, the cost and the size.
    checkBox_->setAccessibleDescription(
        QStringList{folderText(), trailingText(), formatBytes(candidate_.bytes)}.join(QStringLiteral(", ")));

    meter_ = new PixelMeter(meterFraction(), color);
    layout->addWidget(meter_, 0, Qt::AlignVCenter);
    layout->addWidget(new SizeColumn(candidate_.bytes), 0, Qt::AlignVCenter);
}

CandidateRow::~CandidateRow() = default;

QString CandidateRow::displayTitle() const {
    if (candidate_.title) {
        return QString::fromStdString(*candidate_.title);
    }
    return display(candidate_.url.filename());
}

QString CandidateRow::folderText() const {
    return QString::fromStdString(abbreviatedPath(candidate_.url.parent_path().string()));
}

QString CandidateRow::trailingText() const {
    return detail_ ? *detail_ : label(candidate_.cost);
}

QColor CandidateRow::trailingColor() const {
    // Red marks an irreversible cost only while the row names that cost. A detail text replaces
    // the cost label, so it stays grey.
    if (!detail_ && candidate_.cost == Wrenbase::RebuildCost::irreversible) {
        return withOpacity(Theme::danger(), 0.9);
    }
    return Theme::textTertiary();
}

double CandidateRow::meterFraction() const {
    // Keeps a list whose largest size is zero from dividing by it. Otherwise 250 bytes against a
    // maximum of 1000 give 0.25; the result stays within 0 … 1 as long as maxBytes_ is no smaller
    // than the candidate's size.
    if (maxBytes_ < 1) {
        return 0;
    }
    return static_cast<double>(candidate_.bytes) / static_cast<double>(maxBytes_);
}

// The menu has no parent, so the caller alone owns it. The path and the keep callback are copied
// into the actions, which therefore do not read the row when triggered.
std::unique_ptr<QMenu> CandidateRow::makeContextMenu() {
    auto menu = std::make_unique<QMenu>();
    const std::filesystem::path url = candidate_.url;
    menu->addAction(tr("Reveal in Finder"), [url] { revealInFinder(url); });
    if (onKeep_) {
        menu->addAction(tr("Always keep"), onKeep_);
    }
    return menu;
}

void CandidateRow::mousePressEvent(QMouseEvent* event) {
    clicks_.press(*event);
    event->accept();
}

void CandidateRow::mouseReleaseEvent(QMouseEvent* event) {
    // The tracker is told of the release on a locked row too, so its presses and releases stay
    // paired; the lock only holds back the callback.
    const bool click = clicks_.release(*event, *this);
    event->accept();
    if (click && !locked_ && onToggle_) {
        onToggle_();
    }
}

void CandidateRow::contextMenuEvent(QContextMenuEvent* event) {
    std::unique_ptr<QMenu> menu = makeContextMenu();
    // exec runs its own event loop until the menu closes, and the local pointer keeps the menu
    // alive for that long.
    menu->exec(event->globalPos());
}

} // namespace Spacewren
