/*
 * Lays out the tray panel as four stacked parts (header, summary, action rows, footer) and keeps
 * them in step with the model. The constructor builds the widgets first, then connects model and
 * settings signals to four refresh methods, then calls each once; the refresh methods dereference
 * the widgets, so that order matters. Each refresh rereads the current model state instead of
 * using signal arguments, so repeated or overlapping signals are harmless. Clicks go the other
 * way, into model or settings calls, and their results come back through the same signals. A timer
 * covers the texts that age without any signal.
 */
#include "Spacewren/Shell/MenuBarView.h"

#include "Spacewren/Design/AccessibleRows.h"

#include "Spacewren/Design/FadeIn.h"
#include "Spacewren/Design/Transition.h"

#include "Spacewren/Design/BrandLabel.h"
#include "Spacewren/Design/Card.h"
#include "Spacewren/Design/ElidedLabel.h"
#include "Spacewren/Design/MiniDiskBar.h"
#include "Spacewren/Design/PixelDots.h"
#include "Spacewren/Design/SymbolRegistry.h"
#include "Spacewren/Design/TextStyle.h"
#include "Spacewren/Design/Theme.h"
#include "Spacewren/Design/ThemedButton.h"
#include "Spacewren/Desktop/RootVolumeName.h"
#include "Spacewren/Model/AppModel.h"
#include "Spacewren/Model/RelativeDate.h"
#include "Spacewren/Pages/OpenTrashInFinder.h"
#include "Spacewren/Shell/ActionRow.h"
#include "Spacewren/Shell/EmptyTrashDialog.h"
#include "Spacewren/Shell/MenuBarLabel.h"
#include "Spacewren/Shell/MiniAccent.h"
#include "Spacewren/Shell/ShellParts.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace Spacewren {

namespace {

using ShellParts::divider;
using ShellParts::padded;
using ShellParts::sizeText;

using Wrenbase::Category;

// A symbol image in a fixed box, centred; it lets clicks through to what lies beneath.
QLabel* symbolLabel(std::string_view name, int side, const QColor& color, QSize box) {
    auto* label = new QLabel;
    label->setFixedSize(box);
    label->setAlignment(Qt::AlignCenter);
    const qreal ratio = 2;
    // The symbol is asked for at a fixed ratio of 2, and the image is then marked with that ratio
    // so that Qt shows it at half its pixel size. Without the mark it would appear twice as large
    // and be cropped by the fixed box.
    QImage image = SymbolRegistry::image(name, QSize(side, side), color, ratio);
    image.setDevicePixelRatio(ratio);
    label->setPixmap(QPixmap::fromImage(image));
    label->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    hideFromAccessibility(label);
    return label;
}

// The "…" button that opens the panel's menu.
class MoreButton : public QAbstractButton {
  public:
    MoreButton() {
        setFixedSize(26, 22);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(MenuBarView::tr("More"));
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const qreal ratio = devicePixelRatioF();
        const QImage image = SymbolRegistry::image("ellipsis", QSize(13, 13), Theme::textTertiary(), ratio);
        const QSizeF drawn = QSizeF(image.size()) / ratio;
        painter.drawImage(QPointF((width() - drawn.width()) / 2, (height() - drawn.height()) / 2), image);
    }
};

// A mini switch tinted in Autopilot's yellow.
class AutopilotSwitch : public QAbstractButton {
  public:
    AutopilotSwitch() {
        // Both the drawing and the settings write depend on this: a button that is not checkable
        // ignores setChecked() and does not emit toggled.
        setCheckable(true);
        setFixedSize(26, 15);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(MenuBarView::tr("Autopilot"));
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        // Insetting by half a pixel turns the 26 by 15 button into a 25 by 14 track starting at
        // 0.5.
        const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(isChecked() ? hexColor(0xE9C941) : QColor::fromRgbF(1, 1, 1, 0.16f));
        painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
        // The knob keeps a margin of 1.5 above, below and at its end of the track. With the
        // 14-high track it is 11 across, and its left edge sits at 2 when off and at 25.5 - 1.5 -
        // 11 = 13 when on.
        const double knob = track.height() - 3;
        const double x = isChecked() ? track.right() - 1.5 - knob : track.left() + 1.5;
        painter.setBrush(isEnabled() ? QColor(Qt::white) : QColor::fromRgbF(1, 1, 1, 0.5f));
        painter.drawEllipse(QRectF(x, track.top() + 1.5, knob, knob));
    }
};

// The dot and word of the disk's state on a capsule of its colour.
class StatusChip : public QWidget, public PaintedText {
  public:
    StatusChip() { setAttribute(Qt::WA_TransparentForMouseEvents, true); }

    // The new chip is stored before the announcement, so that accessibleText() already returns the
    // new word when it is asked for. A change of colour alone is repainted but not announced.
    void setChip(const MenuBarView::Chip& chip) {
        const bool changed = chip.text != chip_.text;
        chip_ = chip;
        if (changed) {
            announceTextChange(this);
        }
        // The size hint depends on the text, so the layout has to ask for it again; update() alone
        // would repaint at the old width.
        updateGeometry();
        update();
    }

    QString accessibleText() const override { return chip_.text; }

    QSize sizeHint() const override {
        const QFontMetricsF metrics(font());
        // From left to right: 8 padding, 5 for the dot, 5 gap, the text, 8 padding. A text 40 wide
        // gives 66. paintEvent() uses the same figures, its text starting at 8 + 5 + 5 = 18, so
        // the two must be changed together.
        return {static_cast<int>(std::ceil(8 + 5 + 5 + metrics.horizontalAdvance(chip_.text) + 8)),
                static_cast<int>(std::ceil(metrics.height() + 6))};
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        const QRectF bounds(rect());
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(chip_.color, 0.12));
        painter.drawRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
        QPainterPath dot;
        dot.addRoundedRect(QRectF(8, bounds.center().y() - 2.5, 5, 5), 1, 1);
        fillWithGlow(painter, dot, 3, chip_.color);
        painter.fillPath(dot, chip_.color);
        painter.setFont(font());
        painter.setPen(chip_.color);
        painter.drawText(QRectF(18, 0, bounds.width() - 18, bounds.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, chip_.text);
    }

  private:
    // The size hint, the painting and the accessible text all read this; it stays empty until the
    // first setChip().
    MenuBarView::Chip chip_;
};

// A 6-pt rounded square of a category's colour.
class Swatch : public QWidget {
  public:
    explicit Swatch(QColor color) : color_(std::move(color)) { setFixedSize(6, 6); }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color_);
        painter.drawRoundedRect(QRectF(rect()), 1, 1);
    }

  private:
    QColor color_;
};

} // namespace

// The order of the checks is the priority: a running scan hides every other state, and the total
// is tested before the free space, so that a volume without figures is not judged against the
// threshold.
MenuBarView::Chip MenuBarView::statusChip(bool isScanning, const Wrenbase::VolumeUsage& volume,
                                          double lowSpaceGB) {
    if (isScanning) {
        return {tr("Scanning"), hexColor(0x4F8FE8)};
    }
    if (volume.totalBytes == 0) {
        return {tr("No data"), Theme::textTertiary()};
    }
    // The comparison is strict. With a setting of 20 the threshold is 20,000,000,000 bytes: one
    // byte less is low, exactly that many is not.
    if (MenuBarLabel{volume.availableBytes, MenuBarLabel::lowSpaceBytesFor(lowSpaceGB)}.isLow()) {
        return {tr("Low space"), Theme::danger()};
    }
    return {tr("Healthy", "Disk status chip: enough free space"), Theme::success()};
}

// Works on the full list of categories and not on the map's keys, so a category without a measured
// size can still fill one of the places.
std::vector<Category> MenuBarView::legendCategories(const std::map<Category, std::int64_t>& categories) {
    std::vector<Category> shown;
    for (Category category : Wrenbase::allCategories) {
        if (category != Category::systemData) {
            shown.push_back(category);
        }
    }
    // A category missing from the map sorts as 0, level with one measured as empty. find() is used
    // because the map is const and must not gain entries.
    auto bytes = [&categories](Category category) {
        const auto found = categories.find(category);
        return found == categories.end() ? std::int64_t{0} : found->second;
    };
    // Stability is what keeps the declared order between equal sizes; before any sizes are known
    // all compare equal and the first four declared are shown.
    std::stable_sort(shown.begin(), shown.end(), [&](Category a, Category b) { return bytes(a) > bytes(b); });
    // The minimum matters because resize() would otherwise pad a shorter list with default
    // categories.
    shown.resize(std::min<std::size_t>(shown.size(), 4));
    return shown;
}

// The section's size serves only as the sign that junk has been measured; the amount is the sum of
// the quick-clean candidates, the same list the Clean button hands to the model. After a
// measurement with no candidates the result is 0, not absent, and callers can tell the two apart.
std::optional<std::int64_t> MenuBarView::junkBytes(const AppModel& model) {
    if (!model.sectionBytes(AppSection::junk)) {
        return std::nullopt;
    }
    std::int64_t total = 0;
    for (const auto& candidate : model.quickCleanCandidates()) {
        total += candidate.bytes;
    }
    return total;
}

// The current time is passed in, so the caption depends on its arguments and the translation
// alone. An earlier run is not mentioned while Autopilot is off.
QString MenuBarView::autopilotCaption(bool enabled, std::optional<Wrenbase::Date> lastRun,
                                      Wrenbase::Date now) {
    if (!enabled) {
        return tr("Off", "Autopilot is turned off");
    }
    if (!lastRun) {
        return tr("On, hasn't run yet");
    }
    return tr("On · ran %1", "Autopilot is on; placeholder is a relative date such as \"2 hours ago\"")
        .arg(RelativeDate::text(*lastRun, now));
}

MenuBarView::MenuBarView(AppModel& model, std::function<void()> onOpen, QWidget* parent)
    : QWidget(parent), model_(model), onOpen_(std::move(onOpen)) {
    setFixedWidth(panelWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(padded(buildHeader(), 16, 14, 16, 12));
    column->addWidget(divider());
    column->addWidget(padded(buildSummary(), 16, 16, 16, 16));
    column->addWidget(divider());
    column->addWidget(padded(buildRows(), 8, 8, 8, 8));
    column->addWidget(divider());
    column->addWidget(padded(buildFooter(), 16, 12, 16, 12));

    // The dialog is created once and presented again for each request; its dismissal is what
    // clears the flag that askToEmptyTrash() sets.
    dialog_ = new EmptyTrashDialog(model_, false, false, this);
    connect(dialog_, &EmptyTrashDialog::dismissed, this, [this] { showTrashConfirm_ = false; });

    // The listed signals share one type, which is what lets a plain loop over their member
    // pointers connect them all.
    for (auto signal : {&AppModel::volumeChanged, &AppModel::categoriesChanged, &AppModel::isScanningChanged,
                        &AppModel::isWorkingChanged}) {
        connect(&model_, signal, this, &MenuBarView::refreshSummary);
    }
    connect(&model_.settings(), &AppSettings::lowSpaceGBChanged, this, &MenuBarView::refreshSummary);
    // A scan starting or ending brings the changed status in with the panel's spring.
    connect(&model_, &AppModel::isScanningChanged, this, [this] {
        if (chipView_->isVisible()) {
            fadeIn(chipView_, Timing::spring(0.3, 0.85));
        }
    });
    for (auto signal :
         {&AppModel::categoriesChanged, &AppModel::groupedChanged, &AppModel::groupedBytesChanged,
          &AppModel::hasScannedChanged, &AppModel::isScanningChanged, &AppModel::isWorkingChanged,
          &AppModel::cleanTickChanged}) {
        connect(&model_, signal, this, &MenuBarView::refreshRows);
    }
    // The switch's own click also arrives here, by way of the settings, and so updates the caption
    // next to it.
    connect(&model_.settings(), &AppSettings::autopilotEnabledChanged, this, &MenuBarView::refreshAutopilot);
    connect(&model_.settings(), &AppSettings::autopilotLastRunChanged, this, &MenuBarView::refreshAutopilot);
    for (auto signal :
         {&AppModel::statusChanged, &AppModel::lastNoticeChanged, &AppModel::lastScanDateChanged}) {
        connect(&model_, signal, this, &MenuBarView::refreshFooter);
    }
    // Runs for as long as the view exists, whether or not it is shown.
    ticker_.setInterval(30'000);
    connect(&ticker_, &QTimer::timeout, this, &MenuBarView::tick);
    ticker_.start();

    // The builders leave sizes, captions and the legend empty; these calls fill them, since no
    // signal need arrive before the panel is first seen.
    refreshSummary();
    refreshRows();
    refreshAutopilot();
    refreshFooter();
}

MenuBarView::~MenuBarView() = default;

// Like the other builders, returns a widget without a parent, which the constructor places in the
// column, and stores in members the controls that are needed later.
QWidget* MenuBarView::buildHeader() {
    auto* header = new QWidget;
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(9);
    layout->addWidget(new BrandLabel(20, 13.5, 9), 0, Qt::AlignVCenter);
    layout->addStretch(1);

    rescan_ = new QuietButton(QString());
    rescan_->setSymbol("arrow.clockwise");
    rescan_->setFont(systemFont(13, QFont::DemiBold));
    rescan_->setFixedSize(26, 22);
    rescan_->setToolTip(tr("Scan again"));
    rescan_->setAccessibleName(tr("Scan again"));
    connect(rescan_, &QAbstractButton::clicked, this, [this] { model_.startScan(); });
    layout->addWidget(rescan_, 0, Qt::AlignVCenter);

    more_ = new MoreButton;
    menu_ = new QMenu(this);
    menu_->addAction(tr("Open Spacewren"), this, [this] { open(std::nullopt); });
    menu_->addAction(tr("Settings…"), this, [this] { open(AppSection::settings); });
    menu_->addAction(tr("History"), this, [this] { open(AppSection::history); });
    menu_->addSeparator();
    menu_->addAction(tr("Quit Spacewren"), this, [] { QCoreApplication::quit(); });
    // The menu opens with its corner at the button's lower left: the point (0, height) is in the
    // button's coordinates and popup() needs global ones.
    connect(more_, &QAbstractButton::clicked, this,
            [this] { menu_->popup(more_->mapToGlobal(QPoint(0, more_->height()))); });
    layout->addWidget(more_, 0, Qt::AlignVCenter);
    return header;
}

QWidget* MenuBarView::buildSummary() {
    auto* summary = new QWidget;
    auto* layout = new QVBoxLayout(summary);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    auto* volumeLine = new QHBoxLayout;
    volumeLine->setSpacing(8);
    // The volume's name is read once, here; refreshSummary() changes the figures but not this
    // label.
    volume_ = styledLabel(rootVolumeName().toUpper(), ShellParts::capsFont(), Theme::textTertiary());
    volumeLine->addWidget(volume_, 0, Qt::AlignVCenter);
    volumeLine->addStretch(1);
    auto* chip = new StatusChip;
    chip->setFont(systemFont(11, QFont::Medium));
    // Kept as a plain QWidget pointer because StatusChip is local to this source file. The cast in
    // refreshSummary() relies on nothing but a StatusChip being stored here.
    chipView_ = chip;
    volumeLine->addWidget(chipView_, 0, Qt::AlignVCenter);
    layout->addLayout(volumeLine);

    // The two texts of the free-space line share a baseline.
    auto* freeLine = new QHBoxLayout;
    freeLine->setSpacing(6);
    const QFont large = systemFont(26, QFont::DemiBold);
    const QFont small = systemFont(12.5);
    free_ = new ElidedLabel(QString(), large, Theme::text());
    free_->setNumericTransition(true);
    free_->setIdealSize(true);
    freeLine->addWidget(free_, 0, Qt::AlignTop);
    freeOf_ = styledLabel(QString(), small, Theme::textTertiary());
    // Both labels are aligned at the top, so the small one is pushed down by the difference of the
    // ascents. With ascents of 25 and 12, for example, a top margin of 13 puts both baselines at
    // 25.
    const int drop =
        static_cast<int>(std::lround(QFontMetricsF(large).ascent() - QFontMetricsF(small).ascent()));
    freeOf_->setContentsMargins(0, drop, 0, 0);
    freeOf_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    freeLine->addWidget(freeOf_, 0, Qt::AlignTop);
    freeLine->addStretch(1);
    layout->addLayout(freeLine);

    bar_ = new MiniDiskBar({}, 0, 5);
    layout->addWidget(padded(bar_, 0, 2, 0, 0));

    // Stays empty here; refreshSummary() gives it its grid and cells.
    legend_ = new QWidget;
    layout->addWidget(legend_);
    return summary;
}

QWidget* MenuBarView::buildRows() {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    const int burst = static_cast<int>(model_.cleanTick());
    // Creates a row, appends it to the layout and registers it under its section. refreshRows()
    // and refreshAutopilot() look rows up with operator[] and dereference the result, so a section
    // they name must be added here or they would meet a null pointer.
    auto add = [&](AppSection section, std::optional<QString> caption, QWidget* trailing) {
        auto* row = new ActionRow(section, std::nullopt, false, burst, std::move(caption), trailing,
                                  [this, section] { open(section); });
        rows_[section] = row;
        layout->addWidget(row);
    };

    switch_ = new AutopilotSwitch;
    connect(switch_, &QAbstractButton::toggled, this,
            [this](bool on) { model_.settings().setAutopilotEnabled(on); });
    // The empty caption is a placeholder that refreshAutopilot() replaces.
    add(AppSection::autopilot, QString(), switch_);

    clean_ = new MiniAccent(tr("Clean"), 0xF0883E, false);
    connect(clean_, &QAbstractButton::clicked, this, [this] {
        // The candidates as they are at the click; the outcome is reported by the model's notice.
        model_.clearCaches(model_.quickCleanCandidates(), false);
    });
    add(AppSection::junk, std::nullopt, clean_);

    // The distribution decides both the button's wording and its action, once, when the row is
    // built. Only the direct one empties the Trash from the panel, and it asks first.
    const bool direct = model_.engine().distribution() == Wrenbase::Distribution::direct;
    trash_ = new MiniAccent(direct ? tr("Empty…") : tr("Open", "Opens the Trash in Finder"), 0xE5484D, false);
    connect(trash_, &QAbstractButton::clicked, this, [this, direct] {
        if (direct) {
            askToEmptyTrash();
        } else {
            openTrash();
        }
    });
    add(AppSection::trash, std::nullopt, trash_);

    for (AppSection section : {AppSection::largeFiles, AppSection::developer, AppSection::installers}) {
        add(section, std::nullopt, symbolLabel("chevron.right", 10, Theme::textTertiary(), QSize(20, 20)));
    }
    return box;
}

QWidget* MenuBarView::buildFooter() {
    auto* footer = new QWidget;
    auto* layout = new QHBoxLayout(footer);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto* status = new QHBoxLayout;
    status->setSpacing(7);
    footerDots_ = new PixelDots(hexColor(0x4F8FE8));
    status->addWidget(footerDots_, 0, Qt::AlignVCenter);
    footerText_ = new ElidedLabel(QString(), systemFont(11.5), Theme::textTertiary());
    status->addWidget(footerText_, 1, Qt::AlignVCenter);
    // The status takes all the spare width, so a long text is shortened before the button beside
    // it gives way.
    layout->addLayout(status, 1);
    openButton_ = new PillButton(tr("Open Spacewren"));
    connect(openButton_, &QAbstractButton::clicked, this, [this] { open(std::nullopt); });
    layout->addWidget(openButton_, 0, Qt::AlignVCenter);
    return footer;
}

// The section is selected before the window is brought up, so the window finds the selection
// already made. Without a section the model's selection is left as it is.
void MenuBarView::open(std::optional<AppSection> section) {
    if (section) {
        model_.select(*section);
    }
    // Calling an empty std::function would throw, so a view built without a callback merely
    // selects.
    if (onOpen_) {
        onOpen_();
    }
}

// Only these two parts show relative dates; the summary and the rows do not depend on the time and
// wait for signals.
void MenuBarView::tick() {
    refreshAutopilot();
    refreshFooter();
}

void MenuBarView::askToEmptyTrash() {
    // Set before present(), so that a dismissal arriving during that call is not overwritten.
    showTrashConfirm_ = true;
    dialog_->present();
}

void MenuBarView::openTrash() {
    openTrashInFinder(model_);
}

// Also decides whether a rescan may be started: the button is off during a scan and during other
// work.
void MenuBarView::refreshSummary() {
    const Wrenbase::VolumeUsage& volume = model_.volume();
    chip_ = statusChip(model_.isScanning(), volume, model_.settings().lowSpaceGB());
    static_cast<StatusChip*>(chipView_)->setChip(chip_);
    free_->setText(sizeText(volume.availableBytes));
    freeOf_->setText(tr("free of %1").arg(sizeText(volume.totalBytes)));
    bar_->setCategories(model_.categories(), volume.usableBytes());
    rescan_->setEnabled(!model_.isScanning() && !model_.isWorking());

    // The legend is rebuilt: its order follows the sizes.
    delete legend_->layout();
    // Deleting a layout leaves its widgets alive, so the cells are removed separately. Only direct
    // children are listed, since each cell deletes its own labels and a recursive list would
    // delete those twice. Deleting at once, not later, keeps legendCells() from finding old
    // labels.
    for (QWidget* child : legend_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        delete child;
    }
    auto* grid = new QGridLayout(legend_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(18);
    grid->setVerticalSpacing(6);
    const auto& categories = model_.categories();
    const auto shown = legendCategories(categories);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const Category category = shown[i];
        auto* cell = new QWidget;
        auto* row = new QHBoxLayout(cell);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        row->addWidget(new Swatch(hexColor(categoryHex(category))), 0, Qt::AlignVCenter);
        auto* label = styledLabel(categoryLabel(category), systemFont(11.5), Theme::textSecondary());
        label->setObjectName(QStringLiteral("legendLabel"));
        row->addWidget(label, 0, Qt::AlignVCenter);
        row->addStretch(1);
        row->addSpacing(4);
        const auto found = categories.find(category);
        // A dash marks a category without a measurement, as distinct from one measured as 0.
        auto* size = styledLabel(found == categories.end() ? QStringLiteral("—") : sizeText(found->second),
                                 systemFont(11.5), Theme::textTertiary());
        size->setObjectName(QStringLiteral("legendSize"));
        row->addWidget(size, 0, Qt::AlignVCenter);
        // Cells fill row by row in two columns: indices 0 and 1 form the first row, and index 3
        // lands in row 1, column 1.
        grid->addWidget(cell, static_cast<int>(i / 2), static_cast<int>(i % 2));
    }
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
}

// Passes on the clean count, pending state and sizes to the rows, and enables the buttons only
// where there is something to act on.
void MenuBarView::refreshRows() {
    const int burst = static_cast<int>(model_.cleanTick());
    const bool working = model_.isWorking();
    for (auto& [section, row] : rows_) {
        row->setBurst(burst);
        // Autopilot's row has a caption in place of a size, so it is not shown as measuring.
        if (section != AppSection::autopilot) {
            row->setMeasuring(model_.sectionIsPending(section));
        }
    }
    const auto junk = junkBytes(model_);
    rows_[AppSection::junk]->setBytes(junk);
    // An unknown amount counts as 0 here: Clean is disabled before a measurement as well as when
    // nothing is left to remove.
    clean_->setEnabled(!working && junk.value_or(0) > 0);

    const auto& categories = model_.categories();
    const auto trash = categories.find(Category::trash);
    const std::optional<std::int64_t> trashBytes =
        trash == categories.end() ? std::nullopt : std::optional(trash->second);
    rows_[AppSection::trash]->setBytes(trashBytes);
    // Emptying needs a known, non-empty Trash and an idle model. The button that merely opens the
    // Trash is left alone and stays enabled.
    if (model_.engine().distribution() == Wrenbase::Distribution::direct) {
        trash_->setEnabled(!working && trashBytes.value_or(0) > 0);
    }
    for (AppSection section : {AppSection::largeFiles, AppSection::developer, AppSection::installers}) {
        rows_[section]->setBytes(model_.sectionBytes(section));
    }
}

void MenuBarView::refreshAutopilot() {
    const AppSettings& settings = model_.settings();
    {
        // Without the blocker, setChecked() would emit toggled and write the value just read back
        // into the settings. It lasts only for this scope.
        const QSignalBlocker blocker(switch_);
        switch_->setChecked(settings.autopilotEnabled());
    }
    rows_[AppSection::autopilot]->setCaption(
        autopilotCaption(settings.autopilotEnabled(), settings.autopilotLastRun(), model_.now()));
}

// One line serves four cases, the most pressing first: work in progress, the last notice, the date
// of the last scan, and no scan at all. A notice therefore hides the scan date for as long as the
// model holds one.
void MenuBarView::refreshFooter() {
    const ScanStatus& status = model_.status();
    footerDots_->setVisible(status.busy.has_value());
    if (status.busy) {
        footerText_->setText(status.busy->title);
    } else if (model_.lastNotice()) {
        footerText_->setText(*model_.lastNotice());
    } else if (model_.lastScanDate()) {
        footerText_->setText(tr("Scanned %1").arg(RelativeDate::text(*model_.lastScanDate(), model_.now())));
    } else {
        footerText_->setText(tr("Not scanned yet"));
    }
    // The label may shorten its text to fit, so the tooltip repeats it.
    footerText_->setToolTip(footerText_->text());
}

// Returns null for a section without a row. Unlike operator[], find() adds no empty entry to the
// map.
ActionRow* MenuBarView::row(AppSection section) const {
    const auto found = rows_.find(section);
    return found == rows_.end() ? nullptr : found->second;
}

QString MenuBarView::freeText() const {
    return free_->text() + QLatin1Char(' ') + freeOf_->text();
}

QString MenuBarView::volumeText() const {
    return volume_->text();
}

QString MenuBarView::footerText() const {
    return footerText_->text();
}

bool MenuBarView::footerShowsDots() const {
    // isVisible() would be false whenever the panel itself is not shown; isHidden() reflects only
    // what refreshFooter() chose for the dots.
    return !footerDots_->isHidden();
}

// Pairs labels and sizes by position. This holds because refreshSummary() gives each cell one of
// each and adds the cells in order; the object names set there are the link.
std::vector<std::pair<QString, QString>> MenuBarView::legendCells() const {
    std::vector<std::pair<QString, QString>> cells;
    const auto labels = legend_->findChildren<QLabel*>(QStringLiteral("legendLabel"));
    const auto sizes = legend_->findChildren<QLabel*>(QStringLiteral("legendSize"));
    for (qsizetype i = 0; i < std::min(labels.size(), sizes.size()); ++i) {
        cells.emplace_back(labels[i]->text(), sizes[i]->text());
    }
    return cells;
}

void MenuBarView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::window());
}

} // namespace Spacewren
