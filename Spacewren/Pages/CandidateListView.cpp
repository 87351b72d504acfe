/*
 * Shows cleanup candidates in titled groups with tick boxes, as a list model, a delegate that
 * paints the rows and a view that handles mouse, keys and scrolling. The model flattens the groups
 * into rows, where item -1 marks a header, and reads ticks from a set owned elsewhere; a click
 * goes out through a callback, and the owner then reports the changed set with selectionUpdated.
 * Group counts are made in slices and arrive with ticksCounted. A change of the list can be
 * animated: setGroups records gaps, shifts and leaving rows, a timer drives new layouts, and
 * finishMotion clears it all. The header pinned at the top is a separate widget that has to be
 * kept in step by hand.
 */
#include "Spacewren/Pages/CandidateListView.h"
#include "Spacewren/Services/ByteText.h"

#include "Spacewren/Design/AbbreviatedPath.h"
#include "Spacewren/Design/AccessibleRows.h"
#include "Spacewren/Design/CandidateRow.h"
#include "Spacewren/Design/FileIcon.h"
#include "Spacewren/Design/FrameSlices.h"
#include "Spacewren/Design/KindTexts.h"
#include "Spacewren/Design/ListGroupHeader.h"
#include "Spacewren/Design/MotionPreference.h"
#include "Spacewren/Design/PixelDissolve.h"
#include "Spacewren/Design/PixelMeter.h"
#include "Spacewren/Design/QuietScrollBar.h"
#include "Spacewren/Design/TextStyle.h"
#include "Spacewren/Design/Theme.h"

#include "Spacewren/Model/AppModel.h"
#include "Spacewren/Services/WorkPool.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <unordered_map>
#include <utility>

namespace Spacewren {

namespace {

// Path bytes go through Qt's own file name decoding, so a path reads here as it would had Qt
// listed the file.
QString display(const std::filesystem::path& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
}

// The fonts of the row and header, made once.
struct RowFonts {
    // The order of the members counts: the metrics at the end are built from the fonts, and
    // members are initialized in the order they are declared.
    QFont title = systemFont(14);
    QFont folder = systemFont(12);
    QFont trailing = systemFont(12);
    QFont size = systemFont(14);
    QFont label = [] {
        QFont font = systemFont(11, QFont::DemiBold);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
        return font;
    }();
    QFont groupSize = systemFont(12, QFont::Medium);
    QFontMetrics titleMetrics{title};
    QFontMetrics folderMetrics{folder};
    QFontMetrics trailingMetrics{trailing};
};

// Built at the first call and not at program start, because fonts and their metrics need the
// running application object.
const RowFonts& fonts() {
    static const RowFonts shared;
    return shared;
}

} // namespace

// ---- model ----

CandidateListModel::CandidateListModel(QObject* parent)
    : QAbstractListModel(parent), counting_(new FrameSlices(this)) {}

CandidateListModel::~CandidateListModel() {
    // A long list is freed in the pool, not while the next page is being shown.
    dropInPoolIfLarge(std::move(groups_), 1);
}

namespace {

// What a row stands for across changes of the list: its group's title for a header, else its candidate.
std::string rowKey(const std::vector<CandidateListGroup>& groups, const CandidateListModel::Row& row) {
    // The prefixes keep the two kinds apart: a header titled Caches gives "h:Caches" and a
    // candidate with the id Caches gives "i:Caches". The item index is tested before it is used,
    // as -1 would be no valid place in the items.
    const CandidateListGroup& group = groups[static_cast<std::size_t>(row.group)];
    if (row.item < 0) {
        return "h:" + group.title.value_or(QString()).toStdString();
    }
    return "i:" + group.items[static_cast<std::size_t>(row.item)].id;
}

} // namespace

// Replaces the whole list. With a motion it first notes where each old row stood, then builds the
// new rows and compares the two by key: rows in both glide, rows only in the new list open up, and
// rows only in the old one are kept as LeavingRow copies for the view to draw.
void CandidateListModel::setGroups(std::vector<CandidateListGroup> groups, std::optional<Timing> motion) {
    // A motion still running is ended first, so the old rows are measured at their base heights
    // with no gaps left in them.
    finishMotion();
    // Where the old rows stood, to let the change play from there.
    struct Before {
        std::string key;
        int top = 0;
        int height = 0;
        Row row;
    };
    // Stays empty when no motion is asked for, when its length is zero or when there were no rows.
    // An empty `before` later skips the whole comparison, and the new list then simply appears.
    std::vector<Before> before;
    std::vector<CandidateListGroup> oldGroups;
    std::vector<std::size_t> oldTicks;
    if (motion && motion->length() > 0 && !rows_.empty()) {
        int top = 0;
        for (const Row& row : rows_) {
            before.push_back({rowKey(groups_, row), top, baseHeight(row), row});
            top += baseHeight(row);
        }
        // Copies, because groups_ is replaced below while the leaving rows still need their
        // candidates, totals and tick counts.
        oldGroups = groups_;
        oldTicks = tickedCounts_;
    }

    beginResetModel();
    // The kept texts are found by the address of a candidate, and those addresses end with the old
    // groups.
    texts_.clear();
    dropInPoolIfLarge(std::exchange(groups_, std::move(groups)), 1);
    rows_.clear();
    // An untitled group keeps -1 here and gets no header row; its items still become rows.
    headerRows_.assign(groups_.size(), -1);
    for (std::size_t g = 0; g < groups_.size(); ++g) {
        if (groups_[g].title) {
            headerRows_[g] = static_cast<int>(rows_.size());
            rows_.push_back({static_cast<int>(g), -1});
        }
        for (std::size_t i = 0; i < groups_[g].items.size(); ++i) {
            rows_.push_back({static_cast<int>(g), static_cast<int>(i)});
        }
    }
    if (!before.empty() && !rows_.empty()) {
        // emplace keeps the first entry, so if a key occurs twice the first row with it is the one
        // that old rows are matched to.
        std::unordered_map<std::string, int> now;
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            now.emplace(rowKey(groups_, rows_[i]), static_cast<int>(i));
        }
        // Each leaving row takes its room above the next old row that stays, or below the last row.
        std::vector<std::size_t> pending;
        // Hands the pending rows to one anchor row, stacked by offset, and opens a gap there as
        // tall as all of them. With rows A, B, C, D of height 60 where B and C leave, both are
        // anchored at D with offsets 0 and 60, and D gets a gapAbove of 120.
        auto place = [&](int anchor, bool below) {
            int offset = 0;
            for (std::size_t index : pending) {
                const Before& old = before[index];
                const CandidateListGroup& group = oldGroups[static_cast<std::size_t>(old.row.group)];
                LeavingRow leaving;
                leaving.header = old.row.item < 0;
                leaving.group.title = group.title;
                leaving.group.bytes = group.bytes;
                // The old group's maximum goes along so that the meter of a leaving row keeps the
                // length it had.
                leaving.group.maxBytes = group.maxBytes;
                if (!leaving.header) {
                    // Only the one candidate is copied, not the whole group, so a leaving row
                    // stays small however long its group was.
                    leaving.group.items = {group.items[static_cast<std::size_t>(old.row.item)]};
                    leaving.selected = isSelected(leaving.group.items.front().id);
                    leaving.hex = dissolveHex(&leaving.group.items.front());
                } else {
                    const auto g = static_cast<std::size_t>(old.row.group);
                    const std::size_t ticked = g < oldTicks.size() ? oldTicks[g] : 0;
                    leaving.groupState = ticked == 0                    ? CheckBox::State::off
                                         : ticked == group.items.size() ? CheckBox::State::on
                                                                        : CheckBox::State::mixed;
                    leaving.hex = dissolveHex(nullptr);
                }
                leaving.height = old.height;
                leaving.anchor = anchor;
                leaving.below = below;
                leaving.offset = offset;
                offset += old.height;
                leaving_.push_back(std::move(leaving));
            }
            Row& row = rows_[static_cast<std::size_t>(anchor)];
            (below ? row.gapBelow : row.gapAbove) += offset;
            pending.clear();
        };
        std::unordered_map<std::string, int> oldTop;
        for (std::size_t i = 0; i < before.size(); ++i) {
            auto found = now.find(before[i].key);
            if (found == now.end()) {
                // Leaving rows wait here until an old row that stays is met, since that row's new
                // index is their anchor.
                pending.push_back(i);
                continue;
            }
            oldTop.emplace(before[i].key, before[i].top);
            if (!pending.empty()) {
                place(found->second, false);
            }
        }
        if (!pending.empty()) {
            place(static_cast<int>(rows_.size()) - 1, true);
        }
        // Rows that stay glide from where they stood; new ones come in from nothing.
        int top = 0;
        // Adds up the layout as it is at the first frame: gaps fully open and entering rows
        // without height. The shift is what is still missing to a row's old place. If A and B of
        // height 60 swap places, B is laid out at 0 but stood at 60, so its shift is 60, and A
        // gets -60. Where rows merely left above, the gap already holds the place and the shift is
        // 0.
        for (Row& row : rows_) {
            top += row.gapAbove;
            auto found = oldTop.find(rowKey(groups_, row));
            if (found == oldTop.end()) {
                row.entering = true;
            } else {
                row.shift = found->second - top;
                top += baseHeight(row);
            }
            top += row.gapBelow;
        }
        // Set only when both the old and the new list have rows, since leaving rows need a row of
        // the new list as their anchor.
        motion_ = motion;
        motionStart_ = Motion::now();
    }
    endResetModel();
    // Counted again below; a long list's counts come over the next turns, and rows added meanwhile count
    // into these.
    tickedCounts_.assign(groups_.size(), 0);
    tickableCounts_.assign(groups_.size(), 0);
    takenTickedCounts_.assign(groups_.size(), 0);
    selectionChanged();
    if (motion_) {
        // Sent after the reset, when the new rows, their gaps and the leaving rows are all in
        // place for the first frame.
        emit motionStarted();
    }
}

// Adds candidates to the end of one group without a reset, so current and pressed indexes stay
// with their rows. An unknown group or an empty batch changes nothing; a negative group becomes a
// huge unsigned number and fails the same range test.
void CandidateListModel::appendItems(int group, std::vector<Wrenbase::CleanupCandidate> items) {
    const auto g = static_cast<std::size_t>(group);
    if (g >= groups_.size() || items.empty()) {
        return;
    }
    finishMotion();
    // The group's rows end where the next group's begin.
    int end = static_cast<int>(rows_.size());
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].group > group) {
            end = static_cast<int>(i);
            break;
        }
    }
    std::vector<Wrenbase::CleanupCandidate>& members = groups_[g].items;
    const int first = static_cast<int>(members.size());
    const int count = static_cast<int>(items.size());
    // Qt wants the insertion announced before the data changes. With group 0 in rows 0 to 2 and
    // the next header at row 3, two new items are announced as rows 3 and 4.
    beginInsertRows({}, end, end + count - 1);
    const auto* before = members.data();
    members.insert(members.end(), std::make_move_iterator(items.begin()),
                   std::make_move_iterator(items.end()));
    // The texts are kept by the address of their candidate.
    if (members.data() != before) {
        texts_.clear();
    }
    std::vector<Row> added;
    added.reserve(items.size());
    for (int i = 0; i < count; ++i) {
        added.push_back({group, first + i});
    }
    rows_.insert(rows_.begin() + end, added.begin(), added.end());
    // Headers at or after the insertion point move down by the number of new rows: with two rows
    // put in at row 3, a header at 3 goes to 5 and one at 0 stays. The -1 of an untitled group
    // lies below any insertion point and is left as it is.
    for (int& header : headerRows_) {
        header += header >= end ? count : 0;
    }
    for (int i = first; i < first + count; ++i) {
        const auto& item = members[static_cast<std::size_t>(i)];
        const std::size_t ticked = isSelected(item.id) ? 1 : 0;
        const std::size_t tickable = groupTakes(item) ? 1 : 0;
        const std::size_t takenTicked = ticked & tickable;
        tickedCounts_[g] += ticked;
        tickableCounts_[g] += tickable;
        takenTickedCounts_[g] += takenTicked;
        // A count under way that has passed this group would miss them; one that has not reaches them.
        if (counting_->isRunning() && count_ && count_->group > g) {
            count_->ticked[g] += ticked;
            count_->tickable[g] += tickable;
            count_->takenTicked[g] += takenTicked;
        }
    }
    endInsertRows();
}

int CandidateListModel::baseHeight(const Row& row) {
    return row.item < 0 ? CandidateRowDelegate::headerHeight : CandidateRowDelegate::rowHeight;
}

double CandidateListModel::motionFraction() const {
    return motion_ ? motion_->fraction(Motion::now() - motionStart_) : 1.0;
}

// A colour set for all rows wins; otherwise a candidate dissolves in its own colour and a header
// in the tertiary text colour. The mask drops the alpha byte, so 0xFF3366CC becomes 0x3366CC.
std::uint32_t CandidateListModel::dissolveHex(const Wrenbase::CleanupCandidate* candidate) const {
    if (dissolveHex_) {
        return *dissolveHex_;
    }
    const QColor tint = candidate != nullptr ? color(*candidate) : Theme::textTertiary();
    return static_cast<std::uint32_t>(tint.rgb()) & 0xFFFFFFu;
}

// The height of a row at this moment of the motion: its own, growing from 0 if it is entering,
// plus what remains of its gaps. A staying row of 60 with a gap of 120 is 120 tall at a fraction
// of 0.5. The clamps keep a fraction outside 0 to 1 from giving a negative gap or an oversized
// row.
int CandidateListModel::rowHeight(int index) const {
    const Row& r = row(index);
    if (!motion_) {
        return baseHeight(r);
    }
    const double f = motionFraction();
    const double own = r.entering ? baseHeight(r) * std::clamp(f, 0.0, 1.0) : baseHeight(r);
    return static_cast<int>(std::lround(own + (r.gapAbove + r.gapBelow) * std::max(0.0, 1 - f)));
}

// How far the row's own content lies below the top of its cell. Only the gap above counts, as the
// gap below comes after the content.
int CandidateListModel::contentTop(int index) const {
    const Row& r = row(index);
    return motion_ ? static_cast<int>(std::lround(r.gapAbove * std::max(0.0, 1 - motionFraction()))) : 0;
}

int CandidateListModel::contentHeight(int index) const {
    const Row& r = row(index);
    if (!motion_ || !r.entering) {
        return baseHeight(r);
    }
    return static_cast<int>(std::lround(baseHeight(r) * std::clamp(motionFraction(), 0.0, 1.0)));
}

// Brings every row to its final place at once and drops the leaving rows. Sizes come from
// rowHeight, which changes with this, so layoutChanged makes the view lay the rows out again. Does
// nothing when no motion runs, so it can be called before any change of the rows.
void CandidateListModel::finishMotion() {
    if (!motion_) {
        return;
    }
    motion_.reset();
    leaving_.clear();
    for (Row& row : rows_) {
        row.gapAbove = row.gapBelow = row.shift = 0;
        row.entering = false;
    }
    emit layoutChanged();
}

void CandidateListModel::setSelection(const std::set<std::string>* selection) {
    // Only the pointer is kept, so the set must live as long as it is in use here, and a change
    // made inside it has to be reported through selectionChanged. With null nothing is ticked.
    selection_ = selection;
    selectionChanged();
}

bool CandidateListModel::isCountingTicks() const {
    return counting_->isRunning();
}

void CandidateListModel::selectionChanged() {
    // Each tick is a look-up in the set: a hundred thousand rows take longer than a frame. The counts shown
    // stay until the new ones are in.
    count_ = std::make_shared<TickCount>();
    count_->ticked.assign(groups_.size(), 0);
    count_->tickable.assign(groups_.size(), 0);
    count_->takenTicked.assign(groups_.size(), 0);
    counting_->start(
        [this, count = count_] {
            TickCount& c = *count;
            // One call looks at up to 256 candidates and goes on from the group and item where the
            // last one stopped. Passing to the next group costs no budget. With 600 candidates in
            // one group the calls take 256, 256 and 88, and the third returns true because no
            // group is left.
            for (int budget = 256; budget > 0 && c.group < groups_.size();) {
                const auto& items = groups_[c.group].items;
                if (c.item >= items.size()) {
                    ++c.group;
                    c.item = 0;
                    continue;
                }
                const auto& item = items[c.item++];
                const bool ticked = isSelected(item.id);
                const bool taken = groupTakes(item);
                c.ticked[c.group] += ticked ? 1 : 0;
                c.tickable[c.group] += taken ? 1 : 0;
                c.takenTicked[c.group] += ticked && taken ? 1 : 0;
                --budget;
            }
            return c.group >= groups_.size();
        },
        [this, count = count_] {
            // All three tallies are taken over in the same step, so groupState never compares a
            // new count with an old one.
            tickedCounts_ = std::move(count->ticked);
            tickableCounts_ = std::move(count->tickable);
            takenTickedCounts_ = std::move(count->takenTicked);
            count_.reset();
            if (!rows_.empty()) {
                // Headers draw their box from these counts, so the rows are announced as changed.
                // The guard is there because an empty list has no first or last index to name.
                emit dataChanged(index(0), index(static_cast<int>(rows_.size()) - 1));
            }
            emit ticksCounted();
        });
}

const Wrenbase::CleanupCandidate* CandidateListModel::candidate(int index) const {
    if (index < 0 || index >= static_cast<int>(rows_.size())) {
        return nullptr;
    }
    const Row& r = rows_[static_cast<std::size_t>(index)];
    if (r.item < 0) {
        return nullptr;
    }
    return &groups_[static_cast<std::size_t>(r.group)].items[static_cast<std::size_t>(r.item)];
}

// The set is asked directly, so the tick of a single row is right at once, even while the group
// counts are still being made.
bool CandidateListModel::isSelected(const std::string& id) const {
    return selection_ != nullptr && selection_->contains(id);
}

CheckBox::State CandidateListModel::groupState(int group) const {
    const auto g = static_cast<std::size_t>(group);
    // While a reset is being announced, the counts still have the length of the former list, so a
    // group beyond them reads as off instead of being looked up.
    if (g >= tickedCounts_.size() || tickedCounts_[g] == 0) {
        return CheckBox::State::off;
    }
    // Locked rows are never ticked, and rows the box does not tick do not make it mixed: a group is on when
    // every row its box ticks is ticked, as a click then unticks the whole group.
    if (tickableCounts_[g] == 0) {
        return CheckBox::State::on;
    }
    // With 3 rows the box takes and 4 ticked in all, 3 of them among those, the group is on. With
    // only 2 of the 3 ticked it is mixed.
    return takenTickedCounts_[g] >= tickableCounts_[g] ? CheckBox::State::on : CheckBox::State::mixed;
}

// The box stays usable while there is something to tick or to untick, so a group with no tickable
// rows is still enabled as long as one of its rows is ticked.
bool CandidateListModel::groupBoxEnabled(int group) const {
    const auto g = static_cast<std::size_t>(group);
    return g < tickableCounts_.size() && (tickableCounts_[g] > 0 || tickedCounts_[g] > 0);
}

int CandidateListModel::headerRow(int group) const {
    const auto g = static_cast<std::size_t>(group);
    return g < headerRows_.size() ? headerRows_[g] : -1;
}

QColor CandidateListModel::color(const Wrenbase::CleanupCandidate& candidate) const {
    return colorer_ ? colorer_(candidate) : Theme::textTertiary();
}

std::optional<QString> CandidateListModel::detail(const Wrenbase::CleanupCandidate& candidate) const {
    return detailer_ ? detailer_(candidate) : std::nullopt;
}

// The first request for a candidate makes an empty entry, which paintCandidate fills and later
// paints reuse. Since the address is the key, the argument must be an item inside groups_ and not
// a copy of one.
CandidateRowText& CandidateListModel::rowText(const Wrenbase::CleanupCandidate& candidate) const {
    return texts_[&candidate];
}

int CandidateListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

// Gives the header's title or the full path as plain text. The delegate paints without it, but
// Qt's type-ahead search in item views matches on this role.
QVariant CandidateListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole) {
        return {};
    }
    const Row& r = row(index.row());
    const CandidateListGroup& group = groups_[static_cast<std::size_t>(r.group)];
    if (r.item < 0) {
        return group.title.value_or(QString());
    }
    return display(group.items[static_cast<std::size_t>(r.item)].url);
}

// ---- delegate ----

QSize CandidateRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The cast is unchecked: this delegate works only on indexes that come straight from a
    // CandidateListModel, with no proxy model in between.
    const auto* model = static_cast<const CandidateListModel*>(index.model());
    return {option.rect.width(), model->rowHeight(index.row())};
}

// Painting and hit testing both use this rectangle, so the box is clicked where it is drawn. It
// starts 10 from the left and is 16 wide; the content at 38 then leaves 12 between them.
QRectF CandidateRowDelegate::checkBoxRect(const QRect& row) {
    return {row.left() + 10.0, row.top() + (row.height() - 16) / 2.0, 16, 16};
}

// At rest a row is drawn straight into its cell. During a motion the cell also holds gaps, so the
// row is drawn at its full base height below the gap above it, moved by the part of its shift that
// is left; an entering row is drawn through a pixmap instead.
void CandidateRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    const auto* model = static_cast<const CandidateListModel*>(index.model());
    const CandidateListModel::Row& row = model->row(index.row());
    const CandidateListGroup& group = model->groups()[static_cast<std::size_t>(row.group)];
    const Wrenbase::CleanupCandidate* candidate = model->candidate(index.row());
    const bool hovered = (option.state & QStyle::State_MouseOver) != 0;
    auto draw = [&](QPainter& target, const QRect& rect) {
        if (candidate == nullptr) {
            paintHeader(target, rect, group, model->groupState(row.group), model->groupBoxEnabled(row.group));
        } else {
            paintCandidate(target, rect, group, *candidate, model->isSelected(candidate->id), hovered,
                           model->color(*candidate), model->detail(*candidate), model->isLocked(*candidate),
                           &model->rowText(*candidate));
        }
    };
    if (!model->isMoving()) {
        draw(*painter, option.rect);
        return;
    }
    const double f = model->motionFraction();
    const int height = row.item < 0 ? headerHeight : rowHeight;
    QRect rect(option.rect.left(), option.rect.top() + model->contentTop(index.row()), option.rect.width(),
               height);
    rect.translate(0, static_cast<int>(std::lround(row.shift * (1 - f))));
    if (!row.entering) {
        draw(*painter, rect);
        return;
    }
    // Coming in: the dissolve played backwards, inside the room the row has opened so far.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    // The row is first painted whole at device resolution, because the dissolve works on a
    // finished picture. At a fraction of 0.25 it is drawn 0.75 dissolved and clipped to a quarter
    // of its height.
    QPixmap content(QSize(rect.width(), rect.height()) * ratio);
    content.setDevicePixelRatio(ratio);
    content.fill(Qt::transparent);
    {
        // The inner block ends this painter before the pixmap is drawn, as a pixmap must not be
        // painted on while it is being read.
        QPainter inner(&content);
        draw(inner, QRect(0, 0, rect.width(), rect.height()));
    }
    painter->save();
    painter->setClipRect(QRect(rect.left(), rect.top(), rect.width(), model->contentHeight(index.row())));
    painter->translate(rect.topLeft());
    paintDissolved(*painter, content, QSizeF(rect.size()), std::clamp(1 - f, 0.0, 1.0), model->dissolveCell(),
                   model->dissolveHex(candidate),
                   option.widget ? Motion::reduceMotion(option.widget) : false);
    painter->restore();
}

void CandidateRowDelegate::paintHeader(QPainter& painter, const QRect& rect, const CandidateListGroup& group,
                                       CheckBox::State state, bool enabled) {
    const RowFonts& f = fonts();
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // The group header, as the shared group header draws it.
    painter.fillRect(rect, Theme::window());
    CheckBox::paint(painter, checkBoxRect(rect).topLeft(), state, state == CheckBox::State::off ? 0 : 1,
                    enabled, ratio);
    painter.setPen(Theme::textTertiary());
    painter.setFont(f.label);
    const QRect labelRect(rect.left() + 38, rect.top(), rect.width() / 2, rect.height());
    painter.drawText(labelRect, Qt::AlignLeft | Qt::AlignVCenter, group.title.value_or(QString()).toUpper());
    painter.setFont(f.groupSize);
    painter.drawText(rect.adjusted(0, 0, -10, 0), Qt::AlignRight | Qt::AlignVCenter,
                     formatBytes(group.bytes));
    painter.restore();
}

// Draws one row from the given values alone, so the delegate can use it for rows in the list and
// the view for rows that have left it. `text` keeps strings and widths between paints; with null
// they are made for this one call, which suits copies that are no longer in the model.
void CandidateRowDelegate::paintCandidate(QPainter& painter, const QRect& rect,
                                          const CandidateListGroup& group,
                                          const Wrenbase::CleanupCandidate& candidate, bool selected,
                                          bool hovered, const QColor& color,
                                          const std::optional<QString>& detail, bool locked,
                                          CandidateRowText* text) {
    const RowFonts& f = fonts();
    CandidateRowText own;
    CandidateRowText& t = text != nullptr ? *text : own;
    // A null path marks an entry that has not been filled yet. Names, folder and size are made
    // once and stay until the model clears its texts.
    if (t.path.isNull()) {
        t.path = display(candidate.url);
        t.name =
            candidate.title ? QString::fromStdString(*candidate.title) : display(candidate.url.filename());
        t.folder = QString::fromStdString(abbreviatedPath(candidate.url.parent_path().string()));
        t.size = formatBytes(candidate.bytes);
    }
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    QPainter* p = &painter;
    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    p->setRenderHint(QPainter::TextAntialiasing, true);
    if (hovered) {
        p->setPen(Qt::NoPen);
        p->setBrush(QColor::fromRgbF(1, 1, 1, 0.04f));
        p->drawRoundedRect(QRectF(rect), 8, 8);
    }
    // A row the guard will always refuse shows its tick box faded and disabled.
    p->save();
    p->setOpacity(locked ? 0.5 : 1.0);
    CheckBox::paint(*p, checkBoxRect(rect).topLeft(), selected ? CheckBox::State::on : CheckBox::State::off,
                    selected ? 1 : 0, !locked, ratio);
    p->restore();
    const double middle = rect.top() + rect.height() / 2.0;
    const QRectF iconRect(rect.left() + 38, middle - 11, 22, 22);
    const QIcon icon = cachedFileIcon(t.path, candidate.fileKind);
    p->setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QPixmap pixmap = icon.pixmap(QSize(64, 64));
    p->drawPixmap(iconRect, pixmap, QRectF(pixmap.rect()));

    // Right to left: size, meter, trailing text.
    int right = rect.right() - 10;
    p->setFont(f.size);
    p->setPen(Theme::text());
    p->drawText(QRect(right - 72, rect.top(), 72, rect.height()), Qt::AlignRight | Qt::AlignVCenter, t.size);
    right -= 72 + 12;
    const double fraction =
        group.maxBytes < 1 ? 0 : static_cast<double>(candidate.bytes) / static_cast<double>(group.maxBytes);
    PixelMeter::paint(*p, QPointF(right - 62, middle - 4.5), fraction, color);
    right -= 62 + 12;
    const QString trailing = detail ? *detail : label(candidate.cost);
    // The warning colour belongs to the cost label, so a row with its own detail text keeps the
    // quiet colour even when its cost is irreversible.
    const QColor trailingColor = !detail && candidate.cost == Wrenbase::RebuildCost::irreversible
                                     ? withOpacity(Theme::danger(), 0.9)
                                     : Theme::textTertiary();
    // The detail may differ from one paint to the next, so the text is compared and measured again
    // only when it changed. A null string equals an empty one in Qt, which is why the first pass
    // needs the null test.
    if (trailing != t.trailing || t.trailing.isNull()) {
        t.trailing = trailing;
        t.trailingWidth = f.trailingMetrics.horizontalAdvance(trailing);
    }
    const int trailingWidth = t.trailingWidth;
    p->setFont(f.trailing);
    p->setPen(trailingColor);
    p->drawText(QRect(right - trailingWidth, rect.top(), trailingWidth, rect.height()),
                Qt::AlignRight | Qt::AlignVCenter, trailing);
    right -= trailingWidth + 12;

    const int left = rect.left() + 72;
    // On a narrow row the parts on the right may pass the left edge of the text; the width then
    // stops at 0 instead of going negative.
    const int width = std::max(0, right - left);
    // Shortening a text is costly compared with drawing it, so it is done again only when the
    // width changes, after a resize or a trailing text of another length.
    if (width != t.fittedWidth) {
        t.fittedWidth = width;
        t.fittedName = f.titleMetrics.elidedText(t.name, Qt::ElideRight, width);
        t.fittedFolder = f.folderMetrics.elidedText(t.folder, Qt::ElideMiddle, width);
    }
    const QFontMetrics& titleMetrics = f.titleMetrics;
    const QFontMetrics& folderMetrics = f.folderMetrics;
    const int block = titleMetrics.height() + 2 + folderMetrics.height();
    const int top = rect.top() + (rect.height() - block) / 2;
    p->setFont(f.title);
    p->setPen(Theme::text());
    p->drawText(QRect(left, top, width, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                t.fittedName);
    p->setFont(f.folder);
    p->setPen(Theme::textTertiary());
    p->drawText(QRect(left, top + titleMetrics.height() + 2, width, folderMetrics.height()),
                Qt::AlignLeft | Qt::AlignVCenter, t.fittedFolder);
    p->restore();
}

// ---- view ----

CandidateListView::CandidateListView(QWidget* parent) : QListView(parent), delegate_(this) {
    // A click through accessibility passes no point, which clickRow takes as meant for the row's
    // box.
    makeRowsAccessible(
        this, {[this](int index) { return accessibleRow(index); }, [this](int index) { clickRow(index); }});
    setModel(&model_);
    setItemDelegate(&delegate_);
    // Ticks live in the owner's set and not in Qt's selection; the selection model is used here
    // only for the current row.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    // Tab reaches the list; the arrows, Home, End and the page keys move between rows, Space or Return
    // ticks the row, the menu key opens its menu.
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAttribute(Qt::WA_Hover, true);
    // The page's own ground shows through; the rows draw themselves.
    QPalette palette = viewport()->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    viewport()->setPalette(palette);
    viewport()->setAutoFillBackground(false);
    // A quiet dark scroller, as the other lists have.
    makeQuiet(verticalScrollBar());
    setViewportMargins(18, 0, 18, 0);
    // Connected after setModel, so the view's own handling of the reset runs first and rowsChanged
    // can ask for positions in the new list.
    connect(&model_, &QAbstractItemModel::modelReset, this, &CandidateListView::rowsChanged);
    // About sixty steps a second. The timer runs only from motionStarted until advanceMotion finds
    // the motion over.
    motionFrames_.setInterval(16);
    connect(&motionFrames_, &QTimer::timeout, this, &CandidateListView::advanceMotion);
    connect(&model_, &CandidateListModel::motionStarted, this, [this] { motionFrames_.start(); });
    connect(&model_, &CandidateListModel::ticksCounted, this, [this] {
        // The pinned box is a widget with a state of its own, so repainting the rows would not
        // bring the new counts to it.
        if (pinnedBox_ != nullptr && pinnedGroup_ >= 0) {
            pinnedBox_->setState(model_.groupState(pinnedGroup_));
            pinnedBox_->setEnabled(model_.groupBoxEnabled(pinnedGroup_));
        }
        viewport()->update();
    });
}

void CandidateListView::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // The keypad modifier is let through because the keypad's Enter carries it; with Shift,
    // Control or the like the key goes on to QListView.
    if ((key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Select) &&
        !(event->modifiers() & ~Qt::KeypadModifier)) {
        if (currentIndex().isValid()) {
            clickRow(currentIndex().row());
        }
        // Taken even when there is no current row, so the key does not travel on to the parent
        // widget.
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

// Gives a screen reader what the row shows: the title and total of a header, or the name, then
// folder, detail or cost, and size joined by commas. An index outside the list yields an otherwise
// default check box row.
AccessibleRow CandidateListView::accessibleRow(int index) const {
    AccessibleRow row;
    row.kind = AccessibleRow::Kind::checkBox;
    if (index < 0 || index >= model_.rowCount()) {
        return row;
    }
    const CandidateListModel::Row& place = model_.row(index);
    const CandidateListGroup& group = model_.groups()[static_cast<std::size_t>(place.group)];
    if (place.item < 0) {
        row.name = group.title.value_or(QString());
        row.description = formatBytes(group.bytes);
        row.state = model_.groupState(place.group);
        row.enabled = model_.groupBoxEnabled(place.group);
        return row;
    }
    const Wrenbase::CleanupCandidate& candidate = group.items[static_cast<std::size_t>(place.item)];
    row.name = candidate.title ? QString::fromStdString(*candidate.title) : display(candidate.url.filename());
    const std::optional<QString> detail = model_.detail(candidate);
    row.description =
        QStringList{QString::fromStdString(abbreviatedPath(candidate.url.parent_path().string())),
                    detail ? *detail : label(candidate.cost), formatBytes(candidate.bytes)}
            .join(QStringLiteral(", "));
    row.state = model_.isSelected(candidate.id) ? CheckBox::State::on : CheckBox::State::off;
    return row;
}

void CandidateListView::setGroups(std::vector<CandidateListGroup> groups, std::optional<Timing> motion) {
    // Nothing plays where nobody sees it, nor with animations off.
    if (!isVisible() || Motion::animationsSuppressed(this)) {
        motion.reset();
    }
    // The keyboard's place stays at the same row number when rows come and go.
    const int current = currentIndex().row();
    model_.setGroups(std::move(groups), motion);
    if (current >= 0 && model_.rowCount() > 0) {
        selectionModel()->setCurrentIndex(model_.index(std::min(current, model_.rowCount() - 1)),
                                          QItemSelectionModel::NoUpdate);
    }
}

// The part of a cell that belongs to the row itself, without the gaps a motion opens around it, so
// that hit tests and the pinned header do not take a gap for the row.
QRect CandidateListView::contentRect(int index) const {
    const QRect rect = visualRect(model_.index(index));
    if (!model_.isMoving() || !rect.isValid()) {
        return rect;
    }
    return {rect.left(), rect.top() + model_.contentTop(index), rect.width(), model_.contentHeight(index)};
}

void CandidateListView::advanceMotion() {
    // Also true when the model ended the motion by itself, as appendItems does; the timer then
    // stops at its next tick.
    if (!model_.isMoving() || model_.motionFraction() >= 1) {
        motionFrames_.stop();
        model_.finishMotion();
    } else {
        // The heights depend on the time, so the view has to ask for all sizes again at every
        // frame. The whole viewport is repainted because gliding and leaving rows draw outside the
        // cells of the rows they belong to.
        doItemsLayout();
    }
    viewport()->update();
    placePinnedHeader();
}

void CandidateListView::paintEvent(QPaintEvent* event) {
    // The rows come first, and their painter is finished before a second one is opened on the
    // viewport. Leaving rows are not in the model, so QListView cannot draw them.
    QListView::paintEvent(event);
    if (model_.isMoving() && !model_.leavingRows().empty()) {
        QPainter painter(viewport());
        paintLeavingRows(painter);
    }
}

// Draws each leaving row into the gap at its anchor while both shrink together. Two rows of 60 at
// a fraction of 0.5 have 30 shown each, the second starting at 60 * 0.5 = 30, which fills the 60
// that remain of a gap of 120.
void CandidateListView::paintLeavingRows(QPainter& painter) {
    const double f = model_.motionFraction();
    const double remaining = std::max(0.0, 1 - f);
    const double progress = std::clamp(f, 0.0, 1.0);
    const bool reduce = Motion::reduceMotion(this);
    const qreal ratio = viewport()->devicePixelRatioF();
    for (const CandidateListModel::LeavingRow& leaving : model_.leavingRows()) {
        const QRect anchor = visualRect(model_.index(leaving.anchor));
        if (!anchor.isValid()) {
            continue;
        }
        int top = leaving.below ? anchor.top() + model_.contentTop(leaving.anchor) +
                                      model_.contentHeight(leaving.anchor)
                                : anchor.top();
        top += static_cast<int>(std::lround(leaving.offset * remaining));
        const int shown = static_cast<int>(std::lround(leaving.height * remaining));
        // Rows with nothing left to show or outside the viewport are skipped before a snapshot is
        // made, so a long run of leaving rows costs pictures only for those that come into sight.
        if (shown <= 0 || top >= viewport()->height() || top + shown <= 0) {
            continue;
        }
        const QSize size(anchor.width(), leaving.height);
        // The row is painted once and the picture reused for the following frames. It is made
        // again when the width or the pixel ratio changes, as the sizes are compared in device
        // pixels.
        if (leaving.snapshot.size() != size * ratio) {
            leaving.snapshot = QPixmap(size * ratio);
            leaving.snapshot.setDevicePixelRatio(ratio);
            leaving.snapshot.fill(Qt::transparent);
            QPainter inner(&leaving.snapshot);
            const QRect rect(QPoint(0, 0), size);
            if (leaving.header) {
                CandidateRowDelegate::paintHeader(inner, rect, leaving.group, leaving.groupState);
            } else {
                const Wrenbase::CleanupCandidate& candidate = leaving.group.items.front();
                CandidateRowDelegate::paintCandidate(inner, rect, leaving.group, candidate, leaving.selected,
                                                     false, model_.color(candidate), model_.detail(candidate),
                                                     model_.isLocked(candidate));
            }
        }
        painter.save();
        painter.setClipRect(QRect(anchor.left(), top, anchor.width(), shown));
        painter.translate(anchor.left(), top);
        paintDissolved(painter, leaving.snapshot, QSizeF(size), progress, model_.dissolveCell(), leaving.hex,
                       reduce);
        painter.restore();
    }
}

CandidateListView::~CandidateListView() {
    // The header is a child of the viewport and would otherwise go only with the base class, after
    // model_ and the callbacks its box refers to are already destroyed.
    delete pinned_;
}

void CandidateListView::rowsChanged() {
    // A group of the new list may have the same number but another title or total, so the header
    // is dropped even if the number stays. For an empty list placePinnedHeader returns at once and
    // none is made.
    delete pinned_;
    pinned_ = nullptr;
    pinnedBox_ = nullptr;
    pinnedGroup_ = -1;
    placePinnedHeader();
}

// To be called after the owner has changed the set. The rows show their new ticks with this
// repaint; the group boxes may still show the former counts, and ticksCounted sets the pinned one
// again when the count is done.
void CandidateListView::selectionUpdated() {
    model_.selectionChanged();
    announceRowStates(this);
    if (pinnedBox_ != nullptr && pinnedGroup_ >= 0) {
        pinnedBox_->setState(model_.groupState(pinnedGroup_));
        pinnedBox_->setEnabled(model_.groupBoxEnabled(pinnedGroup_));
    }
    viewport()->update();
}

// Keeps the header of the topmost visible group at the upper edge. The widget is rebuilt only when
// the group changes; otherwise a call just moves it, which keeps scrolling cheap. An untitled
// group has no header, so the pinned one is removed.
void CandidateListView::placePinnedHeader() {
    if (model_.rowCount() == 0) {
        return;
    }
    const QModelIndex first = indexAt(QPoint(1, 1));
    const int firstRow = first.isValid() ? first.row() : 0;
    const int group = model_.row(firstRow).group;
    if (model_.headerRow(group) < 0) {
        delete pinned_;
        pinned_ = nullptr;
        pinnedBox_ = nullptr;
        pinnedGroup_ = -1;
        return;
    }
    if (group != pinnedGroup_ || pinned_ == nullptr) {
        delete pinned_;
        const CandidateListGroup& g = model_.groups()[static_cast<std::size_t>(group)];
        // The callback holds the group's number and not the group, which is valid because a reset
        // of the list deletes this box.
        pinnedBox_ = new CheckBox(model_.groupState(group), g.title.value_or(QString()), [this, group] {
            if (onToggleGroup_) {
                onToggleGroup_(group);
            }
        });
        pinned_ = new ListGroupHeader(g.title.value_or(QString()), g.bytes, pinnedBox_, viewport());
        // A copy of the header row for the mouse: the keyboard and screen readers reach that row in the list,
        // so the copy is no second Tab stop and no second item.
        pinnedBox_->setFocusPolicy(Qt::NoFocus);
        pinnedBox_->setEnabled(model_.groupBoxEnabled(group));
        pinned_->setFocusPolicy(Qt::NoFocus);
        hideFromAccessibility(pinned_);
        // Opaque, so that the rows scrolling under it do not show through: a child of the viewport would
        // otherwise take the viewport's clear ground.
        pinned_->setBackgroundRole(QPalette::Window);
        pinnedGroup_ = group;
        pinned_->show();
    }
    // The next group's header pushes the pinned one up as it arrives.
    int top = 0;
    for (int next = group + 1; next < static_cast<int>(model_.groups().size()); ++next) {
        const int header = model_.headerRow(next);
        if (header >= 0) {
            const QRect nextRect = contentRect(header);
            // If headers are 30 tall and the next one has come up to 12, the pinned one goes to
            // -18 and ends exactly where the next begins. While the next header is further down
            // than 30, min keeps it at 0.
            top = std::min(0, nextRect.top() - CandidateRowDelegate::headerHeight);
            break;
        }
    }
    pinned_->setGeometry(0, top, viewport()->width(), CandidateRowDelegate::headerHeight);
    pinned_->raise();
}

void CandidateListView::scrollContentsBy(int dx, int dy) {
    // Scrolling the viewport moves its child widgets along with the rows, so the pinned header has
    // to be put back each time.
    QListView::scrollContentsBy(dx, dy);
    placePinnedHeader();
}

void CandidateListView::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    placePinnedHeader();
}

// The one way in for mouse, keyboard and accessibility. A candidate row reacts to a click anywhere
// on it, a header only near its box, where 4 on each side make the 16 wide target 24 wide. A null
// point means there was no mouse and counts as a hit. Locked candidates are passed over.
void CandidateListView::clickRow(int index, QPoint point) {
    if (index < 0 || index >= model_.rowCount()) {
        return;
    }
    const CandidateListModel::Row& row = model_.row(index);
    if (row.item < 0) {
        const QRect rect = contentRect(index);
        if (point.isNull() ||
            CandidateRowDelegate::checkBoxRect(rect).adjusted(-4, -4, 4, 4).contains(point)) {
            if (onToggleGroup_) {
                onToggleGroup_(row.group);
            }
        }
        return;
    }
    const Wrenbase::CleanupCandidate* candidate = model_.candidate(index);
    if (onToggle_ && !model_.isLocked(*candidate)) {
        onToggle_(candidate->id);
    }
}

// Returns null for headers and for an index outside the list, as candidate() does. The caller owns
// the menu, which outlives the row made here to build it.
std::unique_ptr<QMenu> CandidateListView::contextMenu(int index) {
    const Wrenbase::CleanupCandidate* candidate = model_.candidate(index);
    if (candidate == nullptr) {
        return nullptr;
    }
    std::function<void()> keep;
    if (onKeep_) {
        // The candidate is copied, because the list may be replaced while the menu is open and a
        // pointer into it would then dangle.
        keep = [this, item = *candidate] { onKeep_(item); };
    }
    // The shared row's own menu, so that every list offers the same entries.
    CandidateRow row(*candidate, false, 0, QColor(), std::nullopt, false, {}, keep);
    return row.makeContextMenu();
}

void CandidateListView::mousePressEvent(QMouseEvent* event) {
    clicks_.press(*event);
    // A persistent index follows its row when others are inserted and becomes invalid on a reset,
    // so releasing the button after the list was replaced is not taken as a click on whatever lies
    // there now. The base class is not called, which keeps Qt's own press handling out.
    pressed_ = QPersistentModelIndex(indexAt(event->position().toPoint()));
    event->accept();
}

void CandidateListView::mouseDoubleClickEvent(QMouseEvent* event) {
    // A double click is two clicks: the second press counts as a press.
    mousePressEvent(event);
}

void CandidateListView::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    const QModelIndex index = indexAt(point);
    const bool click =
        clicks_.release(*event, index.isValid() && pressed_.isValid() && index.row() == pressed_.row());
    pressed_ = QPersistentModelIndex();
    event->accept();
    if (click) {
        // The current row is set first, so the keys go on from the clicked row. clickRow comes
        // last because its callback may replace the list, after which this index would be stale.
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        clickRow(index.row(), point);
    }
}

void CandidateListView::contextMenuEvent(QContextMenuEvent* event) {
    // From the keyboard, the menu of the current row, opened at that row.
    const bool fromKeyboard = event->reason() == QContextMenuEvent::Keyboard;
    const QModelIndex index = fromKeyboard ? currentIndex() : indexAt(event->pos());
    if (!index.isValid()) {
        return;
    }
    if (std::unique_ptr<QMenu> menu = contextMenu(index.row())) {
        // The 38 to the right lines the menu up with the row's icon, clear of the tick box.
        const QPoint at = fromKeyboard
                              ? viewport()->mapToGlobal(visualRect(index).bottomLeft() + QPoint(38, 0))
                              : event->globalPos();
        menu->exec(at);
    }
}

} // namespace Spacewren
