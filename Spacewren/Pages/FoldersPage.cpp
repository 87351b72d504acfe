/*
 * Shows the items of the folder map's current folder as a list, as a treemap, or as a message when
 * there is nothing to draw. Crumbs, rows and the back button just set the map's current folder;
 * the page changes when the map's signals come back, gathered by queueRefresh into one later
 * refresh. That refresh redraws the trail, headline and note, picks the body and hands its widget
 * to setBody. The rows live in the page: the list's model and delegate read them through
 * callbacks, so a change of rows has to be followed by a model reset. Showing and hiding the page
 * starts and stops the map's measuring.
 */
#include "Spacewren/Pages/FoldersPage.h"

#include "Spacewren/Design/ActionFocus.h"
#include "Spacewren/Design/FadeIn.h"
#include "Spacewren/Design/PageBar.h"
#include "Spacewren/Design/Transition.h"

#include "Spacewren/Design/AbbreviatedPath.h"
#include "Spacewren/Design/AccessibleRows.h"
#include "Spacewren/Design/ChipButton.h"
#include "Spacewren/Design/ChipStyle.h"
#include "Spacewren/Design/FocusRing.h"
#include "Spacewren/Design/FolderTreemap.h"
#include "Spacewren/Design/MotionPreference.h"
#include "Spacewren/Design/PixelMeter.h"
#include "Spacewren/Design/SectionEmptyState.h"
#include "Spacewren/Design/SectionScaffold.h"
#include "Spacewren/Design/TextStyle.h"
#include "Spacewren/Design/Theme.h"
#include "Spacewren/Design/ThemedButton.h"
#include "Spacewren/Desktop/Workspace.h"
#include "Spacewren/Model/AppModel.h"
#include "Spacewren/Pages/GrantAccessAction.h"
#include "Spacewren/Pages/LazyColumn.h"
#include "Spacewren/Pages/MoreRowsNote.h"
#include "Spacewren/Pages/PageFormat.h"
#include "Spacewren/Pages/PageSymbol.h"
#include "Spacewren/Services/AppSection.h"
#include "Spacewren/Services/SettingsTable.h"
#include "Spacewren/Services/WorkPool.h"

#include "Wrenbase/Scan/CategoryClassifier.h"
#include "Wrenbase/Scan/RealHome.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QFile>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <unordered_map>

namespace Spacewren {

using Wrenbase::FileKind;
using Wrenbase::FolderEntry;
namespace fs = std::filesystem;

namespace {

// These characters count as white space for QChar::isSpace too, so trimmedSearch has to rule them
// out by name.
bool isLineBreak(QChar c) {
    return c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == QChar(0x85) || c == QChar(0x2028) ||
           c == QChar(0x2029);
}

// Trims spaces and tabs, not line breaks.
QString trimmedSearch(const QString& text) {
    // "  a b" followed by a tab has six characters: start stops at 2 and end at 5, which leaves "a
    // b". A text of blanks alone moves start up to end, the second loop does not run, and the
    // empty result means no search in visibleItems.
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text[start].isSpace() && !isLineBreak(text[start])) {
        ++start;
    }
    while (end > start && text[end - 1].isSpace() && !isLineBreak(text[end - 1])) {
        --end;
    }
    return text.mid(start, end - start);
}

// Qt counts milliseconds from 1970 while the rows' dots run on seconds since 2001; the 978,307,200
// seconds between the two are the 11,323 days from one New Year to the other.
double nowSinceReference() {
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - 978'307'200.0;
}

// A chip that shows a symbol instead of a label.
class SymbolChip : public QAbstractButton {
  public:
    SymbolChip(std::string symbol, const QString& toolTip, QWidget* parent = nullptr)
        : QAbstractButton(parent), symbol_(std::move(symbol)) {
        // The chip has no label, so the tooltip's text is also its name for a screen reader.
        setToolTip(toolTip);
        setAccessibleName(toolTip);
        setCursor(Qt::PointingHandCursor);
        // List and Map are two choices of one view.
        makeChoiceAccessible(this, [this] { return style_.isOn; });
    }
    // An unchanged state returns early, so the setOn calls in each refresh neither repaint the
    // chip nor announce it again.
    void setOn(bool on) {
        if (on == style_.isOn) {
            return;
        }
        // The state changes before it is announced, because the accessibility callback given in
        // the constructor reads it from style_.
        style_.isOn = on;
        announceCheckState(this);
        update();
    }
    bool isOn() const { return style_.isOn; }
    QSize sizeHint() const override {
        // The height is that of a chip with a one-letter label, so symbol chips line up with the
        // filter chips beside them; the width adds 12 points to that height.
        const QSize text = ChipStyle::sizeFor(QStringLiteral("M"));
        return {text.height() + 12, text.height()};
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // With an empty label the style draws just the chip itself, and the symbol goes on top of
        // it with the same pressed opacity.
        style_.paint(painter, QRectF(rect()), QString(), isDown());
        painter.setOpacity(ChipStyle::opacity(isDown()));
        paintSymbol(painter, QRectF(rect()), symbol_, style_.isOn ? Theme::text() : Theme::textTertiary(),
                    12);
    }

  private:
    std::string symbol_;
    ChipStyle style_;
};

// The search field on its rounded fill.
class SearchBox : public QWidget {
  public:
    // Adding the field to this layout makes it a child of the box, so the box deletes it. The page
    // keeps its own pointer to the field for setting and reading the text.
    explicit SearchBox(QLineEdit* field, QWidget* parent = nullptr) : QWidget(parent) {
        setFixedHeight(28);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(10, 0, 10, 0);
        layout->setSpacing(6);
        layout->addWidget(new PageSymbol("magnifyingglass", Theme::textTertiary(), 12, QSize(14, 14)), 0,
                          Qt::AlignVCenter);
        layout->addWidget(field, 0, Qt::AlignVCenter);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The field's style sheet makes its own background transparent, so this fill is what shows
        // behind the text.
        painter.setBrush(Theme::control());
        painter.drawRoundedRect(QRectF(rect()), 7, 7);
    }
};

// Catches a context menu asked for from the keyboard, which a list with a custom menu would otherwise place
// at its own centre rather than at the current row.
class KeyboardMenuFilter : public QObject {
  public:
    KeyboardMenuFilter(QObject* parent, std::function<void()> open)
        : QObject(parent), open_(std::move(open)) {}

  protected:
    // A keyboard request is answered here and consumed, so the list does not also send
    // customContextMenuRequested for it. Requests from the mouse pass on and reach the page
    // through that signal.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ContextMenu &&
            static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
            open_();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void()> open_;
};

} // namespace

// The rows of the list and, last, the note for the rest.
class FoldersPage::RowsModel : public QAbstractListModel {
  public:
    explicit RowsModel(FoldersPage& page) : page_(page) {}
    int rowCount(const QModelIndex& parent) const override {
        // A flat list: a valid parent has no children. With 200 rows and a note the count is 201,
        // and the note's index is 200, one past the last row.
        return parent.isValid() ? 0 : int(page_.rows_.size()) + (page_.more_ ? 1 : 0);
    }
    QVariant data(const QModelIndex& index, int role) const override {
        // RowsDelegate paints from the FolderRow itself, so these texts serve assistive technology
        // and the page's accessible description of the note.
        if (role == Qt::AccessibleTextRole || role == Qt::DisplayRole) {
            if (const FolderRow* row = rowAt(index.row())) {
                return row->accessibleText();
            }
            // An index without a row is the note's place; without a note the text is empty.
            return page_.more_ ? MoreRowsNote::text(page_.more_->first, page_.more_->second) : QString();
        }
        return {};
    }
    // Gives null for the note's index and for -1, the row of an invalid index, so callers can pass
    // currentIndex().row() unchecked. The pointer leads into the page's rows_ and is valid until
    // they are next cleared or refilled; whoever needs the row longer copies it.
    const FolderRow* rowAt(int index) const {
        return index >= 0 && index < int(page_.rows_.size()) ? &page_.rows_[std::size_t(index)] : nullptr;
    }
    // A full reset makes the view drop its current index, which is why updateRows reads the
    // current row and the scroll position beforehand and puts them back afterwards.
    void reset() {
        beginResetModel();
        endResetModel();
    }

  private:
    FoldersPage& page_;
};

namespace {

// Draws the rows and the note; the rows themselves decide what clicks and tooltips do.
class RowsDelegate : public QStyledItemDelegate {
  public:
    using RowAt = std::function<const FolderRow*(int)>;
    using Note = std::function<std::optional<std::pair<int, std::int64_t>>()>;
    using Shift = std::function<double(int)>;
    // The delegate keeps callbacks instead of rows, so each paint, size or tooltip request sees
    // the rows as they are at that moment, even after a refresh has replaced them.
    RowsDelegate(RowAt rowAt, Note note, Shift shift, QObject* parent)
        : QStyledItemDelegate(parent), rowAt_(std::move(rowAt)), note_(std::move(note)),
          shift_(std::move(shift)) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (const FolderRow* row = rowAt_(index.row())) {
            const auto* view = qobject_cast<const QWidget*>(option.widget);
            // While rows change places the drawing is moved but the view's own rectangle is not,
            // so clicks and tooltips already go by the final place.
            const QRect place = option.rect.translated(0, static_cast<int>(std::lround(shift_(index.row()))));
            // The view reports hover for the final place. A row still on its way is drawn
            // elsewhere, so it gets no hover look until its shift has come down to zero.
            row->paint(*painter, place,
                       option.state.testFlag(QStyle::State_MouseOver) && place == option.rect,
                       nowSinceReference(), view ? Motion::reduceMotion(view) : false);
        } else if (auto note = note_()) {
            MoreRowsNote::paint(*painter, option.rect, note->first, note->second);
        }
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        // The list stretches its items to the width of the viewport, so only the height counts
        // here: 46 for a folder row, the note's own height for the last line.
        return {0, rowAt_(index.row()) ? FolderRow::height : MoreRowsNote::rowHeight};
    }
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
        if (event->type() == QEvent::ToolTip) {
            if (const FolderRow* row = rowAt_(index.row())) {
                // Event position and option.rect are both in viewport coordinates, as toolTipAt
                // needs them. A point without a tip hides one left over from another part of the
                // row.
                const QString tip = row->toolTipAt(event->pos(), option.rect);
                if (tip.isEmpty()) {
                    QToolTip::hideText();
                } else {
                    QToolTip::showText(event->globalPos(), tip, view);
                }
                // Handled even without a tip, so the base class does not look for a tooltip role
                // in the model. The note has no row and goes on to the base class.
                return true;
            }
        }
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }

  private:
    RowAt rowAt_;
    Note note_;
    Shift shift_;
};

} // namespace

// Builds the widgets once, top to bottom, then connects the map and fills everything with a first
// refresh. Later changes go through refresh, which swaps only the crumbs and the body.
FoldersPage::FoldersPage(AppModel& model, FolderMap& map, QWidget* parent)
    : QWidget(parent), model_(model), map_(&map) {
    // The last choice between list and map is read from the settings that setShowsMap writes;
    // without a stored value the setting's fallback decides.
    showsMap_ = model_.settings()
                    .defaults()
                    .boolean(Settings::foldersShowMap.key)
                    .value_or(Settings::foldersShowMap.fallback != 0);

    // Header, first line: back, trail, search.
    auto* header = new QWidget;
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(24, 12, 24, 6);
    headerLayout->setSpacing(10);
    auto* first = new QHBoxLayout;
    first->setSpacing(4);
    auto* back = new QuietButton(QString());
    back->setSymbol("chevron.left");
    back->setFont(systemFont(12, QFont::DemiBold));
    back->setFixedSize(24, 24);
    back->setToolTip(tr("Back"));
    back->setAccessibleName(tr("Back"));
    connect(back, &QAbstractButton::clicked, this, [this] { goBack(); });
    back_ = back;
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Up), this);
    // The shortcut belongs to the page and not to the button, so a disabled button would not hold
    // it back; hence the check.
    connect(shortcut, &QShortcut::activated, this, [this] {
        if (back_->isEnabled()) {
            goBack();
        }
    });
    first->addWidget(back);
    auto* trailScroll = new QScrollArea;
    // The scroll area only clips a trail too long for the line. It takes no focus and shows no
    // bars, so the Tab key goes straight from the back button to the crumbs.
    trailScroll->setFocusPolicy(Qt::NoFocus);
    trailScroll->setFrameShape(QFrame::NoFrame);
    trailScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    trailScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    trailScroll->setWidgetResizable(true);
    trailScroll->viewport()->setAutoFillBackground(false);
    trailScroll->setFixedHeight(28);
    auto* trail = new QWidget;
    trail->setAutoFillBackground(false);
    // Kept as a member because rebuildTrail empties and refills it.
    trailLayout_ = new QHBoxLayout(trail);
    trailLayout_->setContentsMargins(0, 0, 0, 0);
    trailLayout_->setSpacing(2);
    trailScroll->setWidget(trail);
    first->addWidget(trailScroll, 1);
    first->addSpacing(12);
    searchField_ = new QLineEdit;
    searchField_->setFrame(false);
    searchField_->setPlaceholderText(tr("Search this folder"));
    searchField_->setAccessibleName(searchField_->placeholderText());
    searchField_->setFixedWidth(170);
    searchField_->setFont(systemFont(13));
    searchField_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: white; }"));
    // Typing and setSearch both arrive here, which keeps search_ equal to the field's text. The
    // refresh runs at once and not queued, so the list follows each keystroke.
    connect(searchField_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text != search_) {
            search_ = text;
            refresh();
        }
    });
    first->addWidget(new SearchBox(searchField_));
    headerLayout->addLayout(first);

    // Second line: filter chips, list and map.
    auto* second = new QHBoxLayout;
    second->setSpacing(4);
    // Chips are added in the order of allFilters, and setFilter relies on it: chips_[i] stands for
    // allFilters[i].
    for (Filter filter : allFilters) {
        auto* chip = new ChipButton(title(filter), filter == filter_);
        connect(chip, &QAbstractButton::clicked, this, [this, filter] { setFilter(filter); });
        chips_.push_back(chip);
        second->addWidget(chip);
    }
    second->addStretch(1);
    auto* listChip = new SymbolChip("list.bullet", tr("List", "Folders view switch: rows"));
    connect(listChip, &QAbstractButton::clicked, this, [this] { setShowsMap(false); });
    listButton_ = listChip;
    auto* mapChip = new SymbolChip("rectangle.split.2x2", tr("Map", "Folders view switch: treemap of sizes"));
    connect(mapChip, &QAbstractButton::clicked, this, [this] { setShowsMap(true); });
    mapButton_ = mapChip;
    second->addWidget(listChip);
    second->addWidget(mapChip);
    headerLayout->addLayout(second);

    // Content: the header over the body.
    auto* content = new QWidget;
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    contentLayout->addWidget(header);
    bodyHost_ = new QWidget;
    // It holds the keyboard while the body changes under it (see setBody).
    holdKeyboardWhileChanging(bodyHost_);
    auto* bodyLayout = new QVBoxLayout(bodyHost_);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->addWidget(bodyHost_, 1);

    // The list, kept while the page lives and filled anew on each change.
    list_ = new QListView;
    list_->setFrameShape(QFrame::NoFrame);
    // The note at the end may be of another height than the rows, so the view has to ask for each
    // item's size.
    list_->setUniformItemSizes(false);
    // Nothing is ever selected; the arrow keys still move the current index, and that is the row
    // which the keyboard opens and whose menu it shows.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setFocusPolicy(Qt::StrongFocus);
    // Without tracking and the hover attribute the view would not report State_MouseOver as the
    // pointer moves, and the delegate draws the hover look from that.
    list_->setMouseTracking(true);
    list_->viewport()->setAttribute(Qt::WA_Hover, true);
    list_->viewport()->setAutoFillBackground(false);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    useQuietScrollBar(*list_);
    // The first callback describes a line, the second presses it. The note has no FolderRow, so it
    // is named by the model's display text and pressing it does nothing.
    makeRowsAccessible(list_, {[this](int index) {
                                   if (const FolderRow* row = rowsModel_->rowAt(index)) {
                                       return row->accessibleRow();
                                   }
                                   AccessibleRow note;
                                   note.name =
                                       rowsModel_->data(rowsModel_->index(index), Qt::DisplayRole).toString();
                                   return note;
                               },
                               [this](int index) {
                                   if (const FolderRow* row = rowsModel_->rowAt(index)) {
                                       row->click();
                                   }
                               }});
    list_->setAccessibleName(Spacewren::title(AppSection::folders));
    rowsModel_ = new RowsModel(*this);
    // The list owns the model, but the model reads the page's rows_, so the list must not be asked
    // about rows once the page's members are gone; the destructor sees to that.
    rowsModel_->setParent(list_);
    list_->setModel(rowsModel_);
    // Space or Return opens the current row, as a click does.
    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter), int(Qt::Key_Space)}) {
        // Bound to the list widget alone, so Space and Return keep their usual meaning in the
        // search field and on the buttons.
        auto* open = new QShortcut(QKeySequence(key), list_, nullptr, nullptr, Qt::WidgetShortcut);
        connect(open, &QShortcut::activated, this, [this] {
            // The first press with the focus ring hidden only brings it up, so that the user sees
            // which row is current; the next press opens that row.
            if (!FocusRing::isShown(list_)) {
                FocusRing::setShown(list_, true);
            } else if (const FolderRow* row = rowsModel_->rowAt(list_->currentIndex().row())) {
                row->click();
            }
        });
    }
    // The delegate is installed before rowMotion_ exists, which is why rowShift checks that
    // pointer for null.
    list_->setItemDelegate(new RowsDelegate([this](int i) { return rowsModel_->rowAt(i); },
                                            [this] { return more_; }, [this](int i) { return rowShift(i); },
                                            list_));
    // The value runs from 1, rows at their old places, to 0, rows at their new ones. Each step
    // merely repaints, since the delegate asks rowShift while it draws.
    rowMotion_ = new Transition(list_, 0, [this](double) { list_->viewport()->update(); });
    connect(list_, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (const FolderRow* row = rowsModel_->rowAt(index.row())) {
            row->click();
        }
    });
    // Used for mouse and keyboard alike. A point below the rows gives an invalid index and the
    // note gives no row; neither opens a menu.
    const auto openMenu = [this](const QModelIndex& index, const QPoint& globalPoint) {
        if (const FolderRow* row = rowsModel_->rowAt(index.row())) {
            // The actions outlive a refresh that replaces the rows while the menu is open.
            const FolderRow copy = *row;
            // The menu is declared after the copy and so is destroyed before it. exec runs its own
            // event loop, in which a queued refresh can replace rows_.
            std::unique_ptr<QMenu> menu = copy.makeContextMenu();
            menu->exec(globalPoint);
        }
    };
    connect(list_, &QWidget::customContextMenuRequested, this, [this, openMenu](const QPoint& point) {
        openMenu(list_->indexAt(point), list_->viewport()->mapToGlobal(point));
    });
    // From the keyboard (the Menu key, Shift+F10): the current row's menu, opened at that row.
    list_->installEventFilter(new KeyboardMenuFilter(list_, [this, openMenu] {
        const QModelIndex index = list_->currentIndex();
        if (index.isValid()) {
            // Opens at the lower left of the current row, 38 points in. visualRect is in viewport
            // coordinates, so the viewport does the mapping to the screen.
            openMenu(index,
                     list_->viewport()->mapToGlobal(list_->visualRect(index).bottomLeft() + QPoint(38, 0)));
        }
    }));
    listHost_ = new QWidget;
    auto* listLayout = new QVBoxLayout(listHost_);
    listLayout->setContentsMargins(18, 0, 18, 8);
    listLayout->addWidget(list_);
    // Stays hidden until refresh chooses the rows and setBody puts it in place. Unlike the other
    // bodies it is hidden and shown again, not rebuilt.
    listHost_->hide();

    // The bar: note, measure again, show in the file manager.
    bar_ = new PageBar(QString(), hexColor(sectionHex(AppSection::folders)));
    note_ = bar_->note();
    auto* measureAgain = new QuietButton(tr("Measure again"));
    measureAgain->setFont(systemFont(13, QFont::Medium));
    connect(measureAgain, &QAbstractButton::clicked, this, [this] {
        if (map_) {
            map_->invalidateSubtree(map_->current());
        }
    });
    measureAgain_ = measureAgain;
    bar_->addButton(measureAgain);
    auto* showInFinder = new PillButton(tr("Show in Finder"));
    connect(showInFinder, &QAbstractButton::clicked, this, [this] {
        if (map_) {
            Workspace::shared().revealFile(map_->current());
        }
    });
    showInFinder_ = showInFinder;
    bar_->addButton(showInFinder);

    scaffold_ =
        new SectionScaffold(AppSection::folders, std::nullopt, 0, std::nullopt, false, 0, content, bar_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold_);

    // The dots of the items being measured move while anything is measured.
    clock_.setInterval(1000 / 12);
    connect(&clock_, &QTimer::timeout, this, [this] { list_->viewport()->update(); });

    // One change in the map can raise several of these signals; all of them lead to the same
    // queued refresh.
    const auto queue = [this] { queueRefresh(); };
    for (auto signal : {&FolderMap::sizesChanged, &FolderMap::measuringChanged, &FolderMap::sortedChanged,
                        &FolderMap::orderChanged, &FolderMap::closedChanged, &FolderMap::totalsChanged,
                        &FolderMap::baselineChanged, &FolderMap::listingsChanged}) {
        connect(&map, signal, this, queue);
    }
    connect(&map, &FolderMap::currentChanged, this, [this] {
        // Put off to the event loop, so that openFolder is not called back into the map while the
        // map is still sending its signal. It is queued ahead of the refresh unless one was
        // already waiting.
        QTimer::singleShot(0, this, [this] { currentChanged(); });
        queueRefresh();
    });
    connect(&model_, &AppModel::hasAccessChanged, this, queue);
    // Run directly, so the page has a body before it is first shown.
    refresh();
}

FoldersPage::~FoldersPage() {
    // The question goes first, while the page members that its finished handler works on still
    // exist.
    delete confirmation_;
    // Hidden while its members still live: hiding later, in the base's destructor, has the focus ring ask the
    // list (whose delegate reads this page's rows) where its current row is.
    hide();
}

// The second argument of tr tells translators which meaning is wanted, as "Folders" and "Apps"
// alone could be read in several ways.
QString FoldersPage::title(Filter filter) {
    switch (filter) {
    case Filter::all:
        return tr("All", "Folder filter: every item");
    case Filter::folders:
        return tr("Folders", "Sidebar section: browse folders by size");
    case Filter::video:
        return tr("Videos");
    case Filter::image:
        return tr("Images");
    case Filter::archive:
        return tr("Archives");
    case Filter::diskImage:
        return tr("Disk images");
    case Filter::app:
        return tr("Apps", "Folder filter: application bundles");
    case Filter::document:
        return tr("Documents");
    }
    return {};
}

// Each filter but All stands for exactly one kind. An item whose kind has no filter here shows up
// under All alone.
bool FoldersPage::admits(Filter filter, FileKind kind) {
    switch (filter) {
    case Filter::all:
        return true;
    case Filter::folders:
        return kind == FileKind::folder;
    case Filter::video:
        return kind == FileKind::video;
    case Filter::image:
        return kind == FileKind::image;
    case Filter::archive:
        return kind == FileKind::archive;
    case Filter::diskImage:
        return kind == FileKind::diskImage;
    case Filter::app:
        return kind == FileKind::app;
    case Filter::document:
        return kind == FileKind::document;
    }
    return false;
}

// Returns pointers into the given vector, in its order, so they are good only while that listing
// is unchanged; refresh uses them up before it returns. Both tests must pass: with the video
// filter and the search " trip ", a video named "Trip.mov" stays and a folder named "Trip" does
// not.
std::vector<const FolderEntry*> FoldersPage::visibleItems(const std::vector<FolderEntry>& children,
                                                          const QString& search, Filter filter) {
    const QString text = trimmedSearch(search);
    std::vector<const FolderEntry*> shown;
    shown.reserve(children.size());
    for (const FolderEntry& child : children) {
        if (filter != Filter::all && !admits(filter, child.kind)) {
            continue;
        }
        if (!text.isEmpty() && !QString::fromStdString(child.name).contains(text, Qt::CaseInsensitive)) {
            continue;
        }
        shown.push_back(&child);
    }
    return shown;
}

// For home /Users/me and current /Users/me/Movies/2024 the trail is /Users/me, /Users/me/Movies
// and /Users/me/Movies/2024. A folder outside home, such as /Volumes/Disk, is a trail of one, so
// Back is disabled there.
std::vector<fs::path> FoldersPage::breadcrumbs(const fs::path& home, const fs::path& current) {
    const auto components = [](const fs::path& url) {
        std::vector<fs::path> parts;
        for (const fs::path& part : url.lexically_normal()) {
            // A path that ends in a slash yields an empty last part, which would otherwise make
            // the same folder look one level deeper.
            if (!part.empty()) {
                parts.push_back(part);
            }
        }
        return parts;
    };
    const std::vector<fs::path> homeParts = components(home);
    const std::vector<fs::path> currentParts = components(current);
    // The length is compared first, because std::equal reads as many parts from the current path
    // as home has.
    if (currentParts.size() < homeParts.size() ||
        !std::equal(homeParts.begin(), homeParts.end(), currentParts.begin())) {
        return {current};
    }
    std::vector<fs::path> trail{home};
    // For home itself the loop below does not run, and the trail is that one folder.
    fs::path url = home;
    for (std::size_t i = homeParts.size(); i < currentParts.size(); ++i) {
        url /= currentParts[i];
        trail.push_back(url);
    }
    // The last crumb is the current folder itself.
    trail.back() = current;
    return trail;
}

std::uint32_t FoldersPage::itemHex(const fs::path& url) {
    // Built on the first call and shared by all later ones, since this runs for each row at each
    // refresh.
    static const Wrenbase::CategoryClassifier classifier(Wrenbase::RealHome::url());
    // An item that fits no category takes the color of the Folders section.
    if (auto category = classifier.classify(url)) {
        return categoryHex(*category);
    }
    return sectionHex(AppSection::folders);
}

// Goes through the field and does not touch search_ itself: the field's textChanged handler stores
// the text and refreshes, so what is shown and what is searched cannot drift apart.
void FoldersPage::setSearch(const QString& text) {
    if (searchField_->text() != text) {
        searchField_->setText(text);
    }
}

void FoldersPage::setFilter(Filter filter) {
    if (filter_ == filter) {
        return;
    }
    filter_ = filter;
    for (std::size_t i = 0; i < chips_.size(); ++i) {
        chips_[i]->setOn(allFilters[i] == filter_);
    }
    // The refresh comes before the spring, because it may put another widget in the body and it is
    // the new one that has to fade in.
    refresh();
    springBody();
}

void FoldersPage::springBody() {
    // A new filter or view comes in with the page's spring.
    if (bodyWidget_ != nullptr && bodyWidget_->isVisible()) {
        fadeIn(bodyWidget_, Timing::spring(0.5, 0.85));
    }
}

void FoldersPage::setShowsMap(bool showsMap) {
    if (showsMap_ == showsMap) {
        return;
    }
    showsMap_ = showsMap;
    auto defaults = model_.settings().defaults();
    // Stored at once; the constructor reads it the next time a page is made.
    defaults.set(Settings::foldersShowMap.key, showsMap_);
    refresh();
    springBody();
}

// Only asks. The entry waits in pendingTrash_ until the box is answered, and trashPending or
// dismissPending then empties it.
void FoldersPage::askToTrash(const FolderEntry& entry) {
    pendingTrash_ = entry;
    // One question at a time: a new request takes the place of a box that is still open.
    delete confirmation_;
    auto* box = new QMessageBox(this);
    box->setIcon(QMessageBox::NoIcon);
    box->setText(tr("Move %1 to the Trash?", "File or folder name").arg(QString::fromStdString(entry.name)));
    box->setInformativeText(tr("You can put it back from the Trash or from History."));
    QPushButton* move = box->addButton(tr("Move to Trash"), QMessageBox::DestructiveRole);
    box->addButton(QMessageBox::Cancel);
    connect(box, &QMessageBox::finished, this, [this, box, move] {
        // Cancel and the Escape key both end with another button than this one, so they drop the
        // request.
        if (box->clickedButton() == move) {
            trashPending();
        } else {
            dismissPending();
        }
        box->deleteLater();
    });
    confirmation_ = box;
    // open returns at once, unlike exec, so the page keeps refreshing behind the question and the
    // answer arrives through finished.
    box->open();
}

void FoldersPage::dismissPending() {
    pendingTrash_.reset();
}

// Runs in three stages: the size is taken from the map here, a pool thread builds the candidate,
// and the model removes it. The page itself is not used after the first stage.
void FoldersPage::trashPending() {
    if (!pendingTrash_) {
        return;
    }
    const FolderEntry entry = *pendingTrash_;
    // Emptied before the work starts, so a second call finds nothing to remove.
    pendingTrash_.reset();
    // The map is read here and not in the task, so the worker does without it. An unknown size, or
    // a map that is gone, counts as 0 bytes.
    const std::int64_t bytes = map_ ? map_->sizeOf(entry).value_or(0) : 0;
    // Resolving the item's path and reading its stamp touch the disk: off the main thread.
    QPointer<AppModel> model(&model_);
    // The task holds copies of the entry and its size, so it does not matter if the listing or the
    // page changes meanwhile.
    QtConcurrent::run(&taskPool(), inBackground([entry, bytes] {
        Wrenbase::CleanupCandidate candidate(entry.url, bytes, Wrenbase::CleanupKind::largeFiles,
                                             Wrenbase::RebuildCost::irreversible, entry.modified);
        // If the stamp cannot be read, the candidate goes on without one.
        if (auto stamp = Wrenbase::FileStamp::read(entry.url)) {
            // A change after the listing counts as a change when the removal compares stamps.
            if (entry.modified) {
                // For an item listed with the time 10:00 and edited at 10:05, the stamp read now
                // would say 10:05 and hide the edit; written back to 10:00, it differs from the
                // file.
                stamp->modified = entry.modified;
            }
            candidate.stamp = stamp;
        }
        return candidate;
    })).then(&model_, [model](const Wrenbase::CleanupCandidate& candidate) {
        // Runs in the model's thread, as the model is the context of the continuation, and the
        // pointer is checked because the work may finish after the model is gone.
        if (model) {
            model->removeCandidates({candidate}, tr("Moving to Trash"), std::nullopt, true, true);
        }
    });
}

// Goes up one crumb and not through a history of visited folders: from Home, Movies, 2024 it leads
// to Movies. With a single crumb it does nothing.
void FoldersPage::goBack() {
    if (trail_.size() >= 2) {
        navigate(trail_[trail_.size() - 2]);
    }
}

// Only the map is told. The page follows through the map's signals, so a folder chosen elsewhere
// in the app is handled the same way as a click here.
void FoldersPage::navigate(const fs::path& url) {
    if (map_) {
        map_->setCurrent(url);
    }
}

// A hidden page does nothing here, as showEvent opens the folder when the page appears. A folder
// that is already open is not opened twice.
void FoldersPage::currentChanged() {
    if (!map_ || !isVisible() || (opened_ && *opened_ == map_->current())) {
        return;
    }
    // The first folder keeps a search that was set before it opened; on each later change of
    // folder the search is cleared, since it was meant for the folder just left.
    const bool firstOpen = !opened_.has_value();
    opened_ = map_->current();
    if (!firstOpen) {
        setSearch(QString());
    }
    map_->openFolder(map_->current());
}

void FoldersPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Checking the map's own flag keeps a repeated show event from opening the folder again.
    if (map_ && !map_->isShown()) {
        map_->setShown(true);
        // The current folder may have changed while the page was hidden, when currentChanged does
        // nothing, so the old search is dropped here.
        if (opened_ && *opened_ != map_->current()) {
            setSearch(QString());
        }
        opened_ = map_->current();
        map_->openFolder(map_->current());
    }
}

void FoldersPage::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (map_ && map_->isShown()) {
        // The counterpart of showEvent: the flag is cleared so that the next show opens the folder
        // again, and no measuring goes on for a page out of sight.
        map_->setShown(false);
        map_->stopMeasuring();
    }
    clock_.stop();
}

// Ten signals in one turn of the event loop start one timer and so lead to one refresh, which
// clears the flag as it begins.
void FoldersPage::queueRefresh() {
    if (!refreshQueued_) {
        refreshQueued_ = true;
        QTimer::singleShot(0, this, [this] { refresh(); });
    }
}

// Replaces the crumbs only when the path has changed; otherwise each newly measured size would
// rebuild them and take the keyboard focus from the crumb that had it.
void FoldersPage::rebuildTrail() {
    const std::vector<fs::path> trail =
        map_ ? breadcrumbs(map_->home(), map_->current()) : std::vector<fs::path>{};
    if (trail == trail_ && !crumbs_.empty()) {
        return;
    }
    trail_ = trail;
    while (QLayoutItem* item = trailLayout_->takeAt(0)) {
        // Deleting a layout item does not delete its widget, so both are deleted; the stretch at
        // the end has no widget. A crumb is not deleted inside its own click, because navigate
        // leaves the refresh to a later turn of the event loop.
        delete item->widget();
        delete item;
    }
    crumbs_.clear();
    for (std::size_t i = 0; i < trail_.size(); ++i) {
        if (i > 0) {
            trailLayout_->addWidget(
                new PageSymbol("chevron.compact.right", Theme::textTertiary(), 10, QSize(10, 20)), 0,
                Qt::AlignVCenter);
        }
        // A path ending in a slash has an empty file name, so the name comes from its parent path:
        // /Volumes/Disk/ gives "Disk".
        const QString name =
            i == 0 && trail_.size() > 0 && map_ && trail_[0] == map_->home()
                ? tr("Home")
                : displayPath(trail_[i].filename().empty() ? trail_[i].parent_path().filename()
                                                           : trail_[i].filename());
        // The last crumb, the folder being shown, is drawn as switched on.
        auto* crumb = new ChipButton(name, i + 1 == trail_.size());
        const fs::path url = trail_[i];
        connect(crumb, &QAbstractButton::clicked, this, [this, url] { navigate(url); });
        crumbs_.push_back(crumb);
        trailLayout_->addWidget(crumb, 0, Qt::AlignVCenter);
    }
    // New crumbs keep their place in the Tab order, after the back button.
    QWidget* previous = back_;
    for (QWidget* crumb : crumbs_) {
        QWidget::setTabOrder(previous, crumb);
        previous = crumb;
    }
    // The stretch keeps a short trail at the left; the next rebuild takes it out along with the
    // crumbs.
    trailLayout_->addStretch(1);
    back_->setEnabled(trail_.size() >= 2);
}

// Swaps the widget under the header. The outgoing one is deleted, except the list's host, which is
// hidden for reuse, so callers pass either listHost_ or a newly made widget that belongs to the
// page from then on.
void FoldersPage::setBody(Body body, QWidget* widget) {
    if (bodyBuilt_ && body_ == body && widget == bodyWidget_) {
        return;
    }
    body_ = body;
    bodyBuilt_ = true;
    QLayout* layout = bodyHost_->layout();
    // A keyboard user in the body (a folder opened with Return) stays there while it changes, and is back
    // in the list once it shows again, rather than thrown to the next control outside.
    QWidget* focus = QApplication::focusWidget();
    if (bodyWidget_ && bodyWidget_ != widget && focus != nullptr &&
        (focus == bodyWidget_ || bodyWidget_->isAncestorOf(focus))) {
        // The wish to give the keyboard back can outlast several bodies: Return on a folder may
        // first bring "Looking inside…", which leads to the host holding the focus, and the list
        // gets it back when the rows come.
        keepBodyFocus_ = true;
        bodyHost_->setFocus(Qt::OtherFocusReason);
    }
    if (bodyWidget_ && bodyWidget_ != widget) {
        layout->removeWidget(bodyWidget_);
        if (bodyWidget_ == listHost_) {
            listHost_->hide();
        } else {
            if (bodyWidget_ == treemap_) {
                // Cleared at once, so that no later refresh hands items to a treemap that is
                // waiting to be deleted.
                treemap_ = nullptr;
            }
            // Hidden at once: until it is deleted it would still be drawn over the new body.
            bodyWidget_->hide();
            bodyWidget_->deleteLater();
        }
    }
    if (bodyWidget_ != widget) {
        layout->addWidget(widget);
        widget->show();
    }
    bodyWidget_ = widget;
    // The list's host passes the focus to the list inside it; any other body takes it only if the
    // Tab key could reach it. A null leaves the focus with the host until a fitting body comes.
    QWidget* takes = widget == listHost_ ? list_ : (widget->focusPolicy() & Qt::TabFocus ? widget : nullptr);
    if (keepBodyFocus_ && takes != nullptr) {
        keepBodyFocus_ = false;
        // If the user has meanwhile moved to another control, the focus is left there.
        if (bodyHost_->hasFocus()) {
            takes->setFocus(Qt::OtherFocusReason);
        }
    }
    scaffold_->keepBarLast();
}

// Refills rows_ and resets the model, keeping the scroll position, the keyboard's row and the
// places rows slide from. Expects a live map and items in the order they are to be shown;
// everything needed from the old rows has to be read before they are cleared.
void FoldersPage::updateRows(const std::vector<const FolderEntry*>& shown) {
    const FolderMap& map = *map_;
    const std::size_t count = std::min(shown.size(), rowLimit);
    // The first item shown sets the scale of all meters, which relies on the listing coming
    // largest first. With a filter or search on, that is the largest match and not the largest
    // item of the folder. An unknown size gives 0.
    const std::int64_t maxBytes = shown.empty() ? 0 : map.sizeOf(*shown.front()).value_or(0);
    std::optional<Wrenbase::Date> since;
    if (map.baseline()) {
        since = map.baseline()->date;
    }
    // Where the rows stood: a row of the same folder that changed its place moves to the new one.
    std::unordered_map<std::string, std::size_t> before;
    const bool sameFolder = rowsFolder_ == map.current();
    const int currentRow = list_->currentIndex().row();
    const FolderRow* currentItem = rowsModel_->rowAt(currentRow);
    // Copied as text, because currentItem points into rows_, which is cleared below. The note or
    // no current row gives an empty path.
    const std::string currentPath =
        sameFolder && currentItem ? currentItem->item().url.native() : std::string();
    if (sameFolder) {
        // Left empty for another folder, so its rows appear in place without sliding.
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            before.emplace(rows_[i].item().url.native(), i);
        }
    }
    rowsFolder_ = map.current();
    rows_.clear();
    rows_.reserve(count);
    rowStarts_.assign(count, 0);
    bool moves = false;
    for (std::size_t i = 0; i < count; ++i) {
        if (auto was = before.find(shown[i]->url.native()); was != before.end() && was->second != i) {
            // A row that was at index 5 and is now at 2 starts (5 - 2) * 46 = 138 points below its
            // new place and slides up. A row that moves down starts with a negative offset; new
            // and unmoved rows keep 0.
            rowStarts_[i] = (static_cast<double>(was->second) - static_cast<double>(i)) * FolderRow::height;
            moves = true;
        }
    }
    if (moves && isVisible() && !Motion::animationsSuppressed(this)) {
        // Put at 1 first, so the next paint shows the rows where they were, and then run down to
        // 0. Without moves, or with animations off, the value goes straight to 0.
        rowMotion_->set(1);
        rowMotion_->animate(0, Timing::spring(0.35, 0.85));
    } else {
        rowMotion_->set(0);
    }
    for (std::size_t i = 0; i < count; ++i) {
        const FolderEntry& item = *shown[i];
        // The actions hold copies of the path and the item, because the context menu keeps them
        // after rows_ or the map's listing has changed.
        const fs::path url = item.url;
        rows_.emplace_back(
            item, map.sizeOf(item), map.growth(item), since,
            map.measuring().contains(FolderMap::pathKey(item.url)), maxBytes, itemHex(item.url),
            [this, url] { navigate(url); }, [this, path = url.string()] { model_.keepPath(path); },
            [this, item] { askToTrash(item); });
    }
    more_.reset();
    if (shown.size() > rowLimit) {
        // Adds up the items past the limit: an item's own size if the listing has it, else the
        // measured one. Unknown sizes add nothing, so for three items of 1 GB, 2 GB and unknown
        // the note gets 3 and 3 GB.
        std::int64_t rest = 0;
        for (std::size_t i = rowLimit; i < shown.size(); ++i) {
            const FolderEntry& item = *shown[i];
            if (item.bytes) {
                rest += *item.bytes;
            } else if (auto size = map.sizes().find(FolderMap::pathKey(item.url));
                       size != map.sizes().end()) {
                rest += size->second;
            }
        }
        more_ = std::pair{int(shown.size() - rowLimit), rest};
    }
    // Read before the reset and put back at the very end, since making a row current can scroll
    // the list. After a change of folder refresh has already scrolled to the top, so that is the
    // position kept.
    const int scroll = list_->verticalScrollBar()->value();
    rowsModel_->reset();
    if (!sameFolder) {
        // A reader knows the rows by their place: the old folder's first row must not pass for the new one's.
        renewRows(list_);
    }
    // The keyboard's row keeps its place while the list has the keyboard (the first row of another folder),
    // and is told as the focus, so the next arrow moves on from the row heard. Another item come to that
    // place (the sizes measured) is told as a new object there. A new current row is told as the focus
    // whether or not the list has the keyboard, so it is set only while it has.
    if (list_->hasFocus()) {
        // Held within the new list: if row 9 was current and five lines are left, row 4 becomes
        // current. The note counts as a line here.
        const int current =
            sameFolder && currentRow >= 0 ? std::min(currentRow, rowsModel_->rowCount(QModelIndex()) - 1) : 0;
        const FolderRow* now = rowsModel_->rowAt(current);
        const bool otherItem = sameFolder && currentRow >= 0 &&
                               (now != nullptr ? now->item().url.native() : std::string()) != currentPath;
        list_->setCurrentIndex(rowsModel_->index(current));
        if (otherItem) {
            renewRows(list_);
        }
    }
    list_->verticalScrollBar()->setValue(scroll);
}

// A row's starting offset times the progress: 138 points at 1, 69 at a half, 0 at the end. The
// note lies past the end of rowStarts_ and so never moves.
double FoldersPage::rowShift(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= rowStarts_.size() || rowMotion_ == nullptr) {
        return 0;
    }
    return rowStarts_[static_cast<std::size_t>(index)] * rowMotion_->value();
}

void FoldersPage::updateMeasuringClock() {
    const bool moving = map_ && !map_->measuring().empty() && body_ == Body::rows && isVisible() &&
                        !Motion::reduceMotion(this);
    // A running timer is not started again, because start would begin its interval anew, and
    // refreshes closer together than 83 milliseconds would then keep it from ever firing.
    if (moving && !clock_.isActive()) {
        clock_.start();
    } else if (!moving) {
        clock_.stop();
    }
}

// Counts over the whole listing, whatever the filter or search hides. Without a listing, or with
// nothing locked, the general hint is shown.
QString FoldersPage::noteText() const {
    if (!map_) {
        return {};
    }
    int locked = 0;
    if (auto found = map_->sorted().find(FolderMap::pathKey(map_->current()));
        found != map_->sorted().end()) {
        for (const FolderEntry& child : found->second) {
            locked += child.isReadable ? 0 : 1;
        }
    }
    if (locked > 0) {
        return tr("%n items are locked by macOS privacy protection, so their size is unknown.",
                  "Plural variants by item count", locked);
    }
    return tr("Open a folder to see what's inside. Sizes count what each item takes on disk.");
}

// Brings the whole page in line with the map, the search, the filter and the chosen view. Changes
// of state end here, directly or through queueRefresh, and calling it again with nothing changed
// keeps the crumbs and the body's widget.
void FoldersPage::refresh() {
    // Cleared first, so that a signal raised during this refresh queues another one.
    refreshQueued_ = false;
    if (!map_) {
        return;
    }
    const FolderMap& map = *map_;
    const fs::path current = map.current();
    // Done before the rows are filled, because updateRows restores whatever scroll position it
    // finds.
    if (current != shownFolder_) {
        shownFolder_ = current;
        list_->scrollToTop();
    }
    rebuildTrail();

    // Headline and detail.
    if (auto total = map.totalOf(current)) {
        // The text and the number go in together; while the total is unknown the number is 0.
        scaffold_->setHeadline(bytesText(*total), double(*total));
    } else {
        scaffold_->setHeadline(tr("Measuring…"), 0);
    }
    scaffold_->setDetail(current == map.home()
                             ? std::nullopt
                             : std::optional(QString::fromStdString(abbreviatedPath(current.string()))));
    scaffold_->setScanning(!map.measuring().empty());
    listButton_->setProperty("isOn", !showsMap_);
    static_cast<SymbolChip*>(listButton_)->setOn(!showsMap_);
    static_cast<SymbolChip*>(mapButton_)->setOn(showsMap_);
    // Off while anything is being measured, so a new round cannot be asked for in the middle of
    // one.
    measureAgain_->setEnabled(map.measuring().empty());
    note_->setText(noteText());

    // Body.
    const std::string key = FolderMap::pathKey(current);
    const auto listing = map.sorted().find(key);
    const bool closed = map.closed().contains(key);
    // The order of the cases matters: the closed ones are settled before the listing is read, so
    // from the test for an empty listing onward the iterator is known to point at one.
    if (listing == map.sorted().end() && !closed) {
        // Checked before the widget is built, as setBody would take a new widget for a change and
        // swap the message at each refresh. bodyBuilt_ covers the first call, when body_ does not
        // yet stand for a widget.
        if (body_ != Body::looking || !bodyBuilt_) {
            setBody(Body::looking, new SectionEmptyState("folder.fill", sectionHex(AppSection::folders),
                                                         tr("Looking inside…"), true));
        }
    } else if (closed && !model_.hasAccess()) {
        if (body_ != Body::accessRequired || !bodyBuilt_) {
            // This state offers to grant access; once access is there and the folder is still
            // closed, the next case shows a plain message without the button.
            setBody(Body::accessRequired,
                    new AccessRequiredState(sectionHex(AppSection::folders),
                                            tr("macOS didn't let Spacewren open this folder. With access "
                                               "Spacewren can measure it and everything inside."),
                                            [this] { grantAccessAction(model_); }));
        }
    } else if (closed) {
        if (body_ != Body::locked || !bodyBuilt_) {
            setBody(Body::locked,
                    new SectionEmptyState("lock.fill", sectionHex(AppSection::folders),
                                          tr("macOS didn't let Spacewren open this folder."), false));
        }
    } else if (listing->second.empty()) {
        if (body_ != Body::empty || !bodyBuilt_) {
            setBody(Body::empty,
                    new SectionEmptyState("folder", sectionHex(AppSection::folders),
                                          tr("Nothing here, or macOS keeps this folder closed."), false));
        }
    } else {
        const std::vector<const FolderEntry*> shown = visibleItems(listing->second, search_, filter_);
        // Items exist but the filter or search hides them all, so this message differs from that
        // of an empty folder.
        if (shown.empty()) {
            rows_.clear();
            more_.reset();
            if (body_ != Body::noMatch || !bodyBuilt_) {
                setBody(Body::noMatch,
                        new SectionEmptyState("magnifyingglass", sectionHex(AppSection::folders),
                                              tr("Nothing here matches."), false));
            }
        } else if (showsMap_) {
            // The treemap gets copies of all matching items; rowLimit applies to the list alone.
            std::vector<FolderEntry> items;
            items.reserve(shown.size());
            for (const FolderEntry* item : shown) {
                items.push_back(*item);
            }
            // A treemap already on show is given the new items and kept, so it is not replaced
            // each time a size comes in.
            if (treemap_ && body_ == Body::map) {
                treemap_->setItems(std::move(items));
            } else {
                QPointer<FolderMap> guarded = map_;
                auto* treemap = new FolderTreemap(
                    std::move(items), map_, [](const FolderEntry& item) { return itemHex(item.url); },
                    [this](const fs::path& url) { navigate(url); },
                    [this](const FolderEntry& item) { model_.keepPath(item.url.string()); },
                    [this](const FolderEntry& item) { askToTrash(item); });
                setBody(Body::map, treemap);
                treemap_ = treemap;
            }
        } else {
            // The rows are filled before the list is shown, so it does not come up with those of
            // an earlier folder.
            updateRows(shown);
            setBody(Body::rows, listHost_);
        }
    }
    // The list lives on behind the other bodies, so its rows are dropped and the model reset;
    // neither painting nor a screen reader then finds lines that are not on show.
    if (body_ != Body::rows) {
        rows_.clear();
        more_.reset();
        rowsModel_->reset();
    }
    // Comes after the body is settled, because the clock runs only while the rows are the body.
    updateMeasuringClock();
    scaffold_->keepBarLast();
}

} // namespace Spacewren
