/*
 * Builds the start page once and from then on pushes model values into the widgets it holds: the
 * connected signals lead to a refresh that rereads the model, so none of them has to carry data.
 * Clicks go the other way, from bar, legend and tiles to a section change or the request for
 * access. The category in focus is kept by the page, and bar and legend both follow it. The header
 * listens to the model by itself, so a new status or notice does not refresh the rest of the page.
 */
#include "Spacewren/Pages/OverviewPage.h"

#include "Spacewren/Design/HeaderView.h"
#include "Spacewren/Design/LegendView.h"
#include "Spacewren/Design/PixelBarView.h"
#include "Spacewren/Design/TextStyle.h"
#include "Spacewren/Design/Theme.h"
#include "Spacewren/Desktop/RootVolumeName.h"
#include "Spacewren/Model/AppModel.h"
#include "Spacewren/Pages/GrantAccessAction.h"
#include "Spacewren/Pages/HealthRow.h"
#include "Spacewren/Pages/QuickTile.h"
#include "Spacewren/Pages/RecommendationCard.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace Spacewren {

namespace {

// Nothing is returned for an idle status; otherwise title and path are copied out for the header.
std::optional<HeaderView::Busy> busy(const ScanStatus& status) {
    if (!status.busy) {
        return std::nullopt;
    }
    return HeaderView::Busy{status.busy->title, status.busy->path};
}

} // namespace

// ---- header ----

OverviewHeader::OverviewHeader(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model),
      header_(new HeaderView(
          model.volume(), busy(model.status()), model.isScanning(), model.isWorking(),
          [&model] { model.startScan(); }, {}, model.lastNotice())) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(header_);
    // A braced list in a range-for needs one element type, so a signal added here must have the
    // same signature as the others.
    for (auto signal :
         {&AppModel::volumeChanged, &AppModel::statusChanged, &AppModel::isScanningChanged,
          &AppModel::isWorkingChanged, &AppModel::isBusyChanged, &AppModel::lastNoticeChanged}) {
        connect(&model_, signal, this, &OverviewHeader::refresh);
    }
    // The view was built with an empty stop action; this call supplies one if the model is already
    // busy.
    refresh();
}

void OverviewHeader::refresh() {
    header_->setVolume(model_.volume());
    header_->setStatus(busy(model_.status()));
    // Stop while a stop would still take effect; Rescan otherwise.
    header_->setBusy(model_.isScanning(), model_.isWorking(),
                     model_.isBusy() ? std::function<void()>([this] { model_.stopWork(); })
                                     : std::function<void()>());
    header_->setNotice(model_.lastNotice());
}

// ---- page ----

OverviewPage::OverviewPage(AppModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    // The page is padded 32 pt left and right; the legend alone reaches 10 pt further out, so the stack is
    // padded 22 pt and everything else inset by 10 pt.
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(22, 44 - Theme::hiddenTitleBarHeight, 22, 28);
    // The gaps are set one by one below, so the layout must add none of its own.
    stack->setSpacing(0);
    const auto inset = [stack](QWidget* widget) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(10, 0, 10, 0);
        row->addWidget(widget);
        stack->addLayout(row);
    };

    QFont volumeFont = systemFont(11, QFont::DemiBold);
    volumeFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    volume_ = styledLabel(rootVolumeName().toUpper(), volumeFont, hexColor(sectionHex(AppSection::overview)));
    volume_->setContentsMargins(0, 0, 0, 6);
    inset(volume_);

    header_ = new OverviewHeader(model_);
    inset(header_);

    stack->addSpacing(18);
    // The bar takes the height of its rows in the stack; its label band reaches up over the header, so the
    // band's empty room above the cells costs the page nothing.
    barSlot_ = new QWidget;
    // 18 rows of 6 px make 108 px. Only this placeholder takes part in the layout, not the bar.
    barSlot_->setFixedHeight(barRows * 6);
    barSlot_->installEventFilter(this);
    inset(barSlot_);
    // A direct child of the page and in no layout: it gets its geometry from placeBar alone.
    bar_ = new PixelBarView(this);
    bar_->setSeed(7);
    bar_->setRows(barRows);
    bar_->setOnHover([this](std::optional<Wrenbase::Category> category) { setFocusCategory(category); });
    // openCategory may return an empty function, and calling that would throw, hence the test.
    bar_->setOnSelect([this](Wrenbase::Category category) {
        if (auto action = openCategory(category)) {
            action();
        }
    });

    stack->addSpacing(16);
    legend_ = new LegendView(
        model_.categories(), model_.unreadable(), model_.partial(),
        [this](Wrenbase::Category category) { return openCategory(category); },
        [this] { grantAccessAction(model_); }, focus_,
        [this](Wrenbase::Category category, bool entered) { legendHover(category, entered); });
    stack->addWidget(legend_);

    health_ = new HealthRow({});
    health_->setContentsMargins(0, 14, 0, 0);
    inset(health_);

    // The flexible space keeps 8 pt, not 20, at its least: at the window's minimum height the 12 pt are
    // what the bar's eighteen rows still lack once its band lies over the header.
    stack->addStretch(1);
    stack->addSpacing(8);
    card_ = new RecommendationCard(model_);
    inset(card_);

    stack->addSpacing(12);
    auto* tiles = new QHBoxLayout;
    tiles->setContentsMargins(10, 0, 10, 0);
    tiles->setSpacing(12);
    // Tiles start without size or action; the refresh that ends this constructor gives them both.
    for (std::size_t i = 0; i < quickTileSections.size(); ++i) {
        tiles_[i] = new QuickTile(quickTileSections[i], std::nullopt, false, false, {});
        tiles_[i]->installEventFilter(this);
        tiles->addWidget(tiles_[i], 1);
    }
    stack->addLayout(tiles);
    // A button made after the tiles would come after them in the Tab order; it sits above them.
    connect(card_, &RecommendationCard::buttonChanged, this, &OverviewPage::chainCardBeforeTiles);
    // The card may have made its button before the connection above existed, so the order is also
    // set once by hand.
    chainCardBeforeTiles();

    for (auto signal : {&AppModel::categoriesChanged, &AppModel::unreadableChanged, &AppModel::partialChanged,
                        &AppModel::leadingEdgeChanged, &AppModel::volumeChanged, &AppModel::hasScannedChanged,
                        &AppModel::isScanningChanged, &AppModel::hasAccessChanged, &AppModel::groupedChanged,
                        &AppModel::groupedBytesChanged, &AppModel::healthChanged}) {
        connect(&model_, signal, this, &OverviewPage::refresh);
    }
    // The limit is announced by the settings, not by the model signals above. The refresh then
    // fetches the health checks again if they are on show.
    connect(&model_.settings(), &AppSettings::lowSpaceGBChanged, this, &OverviewPage::refresh);
    refresh();
}

// Links button, first tile, second tile and so on in pairs. Without a button there is nothing to
// place, and the tiles keep their order.
void OverviewPage::chainCardBeforeTiles() {
    QWidget* previous = card_->button();
    if (previous == nullptr) {
        return;
    }
    for (QuickTile* tile : tiles_) {
        QWidget::setTabOrder(previous, tile);
        previous = tile;
    }
}

// Serves two kinds of watched widgets: the tiles for their arrow keys, and the bar's placeholder
// for its changes of place and size.
bool OverviewPage::eventFilter(QObject* watched, QEvent* event) {
    // The arrows move between the tiles of the row.
    if (event->type() == QEvent::KeyPress) {
        const auto at = std::find(tiles_.begin(), tiles_.end(), watched);
        const int key = static_cast<QKeyEvent*>(event)->key();
        const int step = key == Qt::Key_Left || key == Qt::Key_Up      ? -1
                         : key == Qt::Key_Right || key == Qt::Key_Down ? 1
                                                                       : 0;
        if (at != tiles_.end() && step != 0) {
            // Signed, so that a step left from the first tile gives -1 and fails the range test. A
            // step right from the last of four gives 4 and fails too; the focus then stays put.
            const auto index = static_cast<int>(at - tiles_.begin()) + step;
            if (index >= 0 && index < static_cast<int>(tiles_.size())) {
                tiles_[static_cast<std::size_t>(index)]->setFocus(Qt::TabFocusReason);
            }
            // The key is used up even at the ends of the row, so it gets no further handling.
            return true;
        }
    }
    // Moves count as well as resizes, since the bar is not a child of the placeholder and would
    // stay behind.
    if (watched == barSlot_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        placeBar();
    }
    return QWidget::eventFilter(watched, event);
}

void OverviewPage::placeBar() {
    const QRect slot = barSlot_->geometry();
    // What the bar wants beyond the placeholder's height is its band. With a hint of 130 and a
    // slot of 108, the top edge goes up by 22 while the bottom edge stays.
    const int band = bar_->sizeHint().height() - slot.height();
    bar_->setGeometry(slot.adjusted(0, -band, 0, 0));
    // Drawn over the header's foot, which the band overlaps.
    bar_->raise();
}

QuickTile* OverviewPage::tile(AppSection section) const {
    for (QuickTile* tile : tiles_) {
        if (tile->section() == section) {
            return tile;
        }
    }
    // Reached for every section outside quickTileSections, so callers have to expect null.
    return nullptr;
}

std::function<void()> OverviewPage::openCategory(Wrenbase::Category category) {
    // Tested before the section lookup, so an unreadable category asks for access even if it has a
    // section to open.
    if (model_.unreadable().contains(category)) {
        return [this] { grantAccessAction(model_); };
    }
    const auto section = forCategory(category, model_.engine().distribution());
    if (!section) {
        return {};
    }
    // The section is copied into the action, which outlives the local optional.
    return [this, target = *section] { model_.select(target); };
}

// Only the Trash tile can be locked, and all the conditions must hold together: once a Trash
// figure is among the categories, the tile opens its section even without access.
bool OverviewPage::isTileLocked(AppSection section) const {
    return !model_.hasAccess() && !model_.isScanning() &&
           model_.engine().distribution() == Wrenbase::Distribution::direct && section == AppSection::trash &&
           !model_.categories().contains(Wrenbase::Category::trash);
}

// If the pointer passes from one entry to the next and the new entry reports first, the late leave
// of the old one no longer matches the focus and changes nothing.
void OverviewPage::legendHover(Wrenbase::Category category, bool entered) {
    if (entered) {
        setFocusCategory(category);
    } else if (focus_ == category) {
        setFocusCategory(std::nullopt);
    }
}

// Hovering on the bar and on the legend both end here, so each also lights up the other. An
// unchanged value stops at the test.
void OverviewPage::setFocusCategory(std::optional<Wrenbase::Category> focus) {
    if (focus == focus_) {
        return;
    }
    focus_ = focus;
    bar_->setHighlighted(focus_);
    legend_->setHighlighted(focus_);
}

void OverviewPage::refresh() {
    bar_->setCategories(model_.categories());
    bar_->setTotalBytes(model_.volume().totalBytes);
    bar_->setReservedBytes(model_.volume().reservedBytes);
    bar_->setLeadingEdge(model_.leadingEdge());
    legend_->setValues(model_.categories(), model_.unreadable(), model_.partial());

    // A rescan hides the row even if an earlier scan has finished. Its checks are left as they
    // were meanwhile and are set anew when it shows again.
    const bool showHealth = model_.hasScanned() && !model_.isScanning();
    health_->setVisible(showHealth);
    if (showHealth) {
        health_->setChecks(model_.healthChecks());
    }

    for (QuickTile* tile : tiles_) {
        const AppSection section = tile->section();
        const bool locked = isTileLocked(section);
        tile->setValues(model_.sectionBytes(section), model_.sectionIsPending(section), locked);
        // The action is replaced on each refresh along with the lock, so a click does what the
        // tile currently shows.
        if (locked) {
            tile->setAction([this] { grantAccessAction(model_); });
        } else {
            tile->setAction([this, section] { model_.select(section); });
        }
    }
}

} // namespace Spacewren
