/*
 * Builds the first onboarding page: a sample storage bar, three feature rows and a glowing drive
 * glyph in the top right corner. The bar and rows go through the base class's content slot, while
 * the glow floats outside the layout and is placed on each resize. When the page is resized or
 * shown, fitBar() works out how much height the other items leave and gives the bar as many rows
 * as fit. The bar is thus the part that yields on a small card.
 */
#include "Spacewren/Onboarding/WelcomeStep.h"

#include "Spacewren/Design/AccessibleRows.h"
#include "Spacewren/Design/PixelBarRendering.h"
#include "Spacewren/Design/PixelBarView.h"
#include "Spacewren/Design/PixelGlyph.h"
#include "Spacewren/Onboarding/FeatureRow.h"

#include <QPaintEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace Spacewren {

namespace {

using Wrenbase::Category;

// The same picture on every machine: sizes in arbitrary units against a total of 360.
const std::map<Category, std::int64_t>& sampleBar() {
    // The nine sizes add up to 314, so 46 of the 360 belong to no category.
    static const std::map<Category, std::int64_t> sample = {
        {Category::apps, 50},       {Category::developer, 30}, {Category::photos, 55},
        {Category::movies, 40},     {Category::documents, 40}, {Category::music, 12},
        {Category::systemData, 32}, {Category::caches, 45},    {Category::trash, 10},
    };
    return sample;
}

// A soft blue glow behind the drive glyph.
class Glow : public QWidget {
  public:
    using QWidget::QWidget;

  protected:
    // The glyph above it repaints at every frame of its scan: the gradient is drawn once per size.
    void paintEvent(QPaintEvent* event) override {
        const qreal ratio = devicePixelRatioF();
        // The cache is in device pixels, so a new size or a move to a screen with another scale
        // redraws it.
        if (picture_.size() != size() * ratio) {
            picture_ = QImage(size() * ratio, QImage::Format_ARGB32_Premultiplied);
            // Set before the painter is opened, so the drawing below uses widget coordinates at
            // every scale.
            picture_.setDevicePixelRatio(ratio);
            // A new QImage holds undefined pixels, and the gradient is blended over them.
            picture_.fill(Qt::transparent);
            QPainter painter(&picture_);
            const QPointF centre = rect().center() + QPointF(0.5, 0.5);
            // The blue fades to zero alpha at radius 95, which lies inside the 210-point square,
            // so no hard edge shows.
            QRadialGradient gradient(centre, 95, centre, 4);
            QColor blue(0x4F, 0x8F, 0xE8);
            blue.setAlphaF(0.28);
            gradient.setColorAt(0, blue);
            gradient.setColorAt(4.0 / 95.0, blue);
            blue.setAlphaF(0);
            gradient.setColorAt(1, blue);
            painter.fillRect(rect(), gradient);
        }
        QPainter painter(this);
        const QRect part = event->rect();
        // Copies just the part to repaint. The source is in device pixels: at ratio 2, a part at
        // (10, 10) sized 20 by 20 reads from (20, 20), sized 40 by 40.
        painter.drawImage(part, picture_,
                          QRectF(QPointF(part.topLeft()) * ratio, QSizeF(part.size()) * ratio));
    }

  private:
    QImage picture_;
};

} // namespace

// Shows a bar without its label band.
class SampleBarWindow : public QWidget {
  public:
    explicit SampleBarWindow(PixelBarView* bar) : bar_(bar) {
        bar_->setParent(this);
        setRows(bar_->rows());
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    int rows() const { return bar_->rows(); }
    // Change the rows through this method, not on the bar itself: the window's fixed height must
    // follow the row count, or cells would be cut off or a gap left.
    void setRows(int rows) {
        bar_->setRows(rows);
        setFixedHeight(static_cast<int>(rows * PixelBarGeometry::pitch));
    }

    QSize sizeHint() const override { return {560, height()}; }

  protected:
    void resizeEvent(QResizeEvent*) override {
        const int band = static_cast<int>(PixelBarGeometry::labelBand);
        // Moves the bar up by the band and makes it taller by the same amount. The band falls
        // above the window, where Qt clips child widgets, and the bottom edges still meet.
        bar_->setGeometry(0, -band, width(), height() + band);
    }

  private:
    PixelBarView* bar_;
};

namespace {

constexpr int fullRows = 16;
// Fewer would no longer read as the bar.
constexpr int fewestRows = 8;

// Returns the column without a parent and hands out the bar window and last row through the
// reference parameters, because the page needs them after the layout owns them.
QWidget* content(SampleBarWindow*& barWindow, QWidget*& lastFeature) {
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);

    auto* bar = new PixelBarView;
    bar->setCategories(sampleBar());
    bar->setTotalBytes(360);
    bar->setSeed(7);
    bar->setRows(fullRows);
    hideFromAccessibility(bar);
    // Nothing here hovers, so the band the bar keeps for its hover label stays empty: show the cells only.
    auto* window = new SampleBarWindow(bar);
    barWindow = window;
    window->setMaximumWidth(560);
    auto* barRow = new QVBoxLayout;
    barRow->setContentsMargins(0, 0, 0, 6);
    barRow->addWidget(window, 0, Qt::AlignLeft);
    layout->addLayout(barRow);

    layout->addWidget(new FeatureRow(
        "chart.bar.fill", 0x4F8FE8, WelcomeStep::tr("Everything in one bar"),
        WelcomeStep::tr("Apps, photos, developer files and System Data, measured and explained.")));
    layout->addWidget(new FeatureRow("sparkles", 0xF0883E, WelcomeStep::tr("Clean what rebuilds itself"),
                                     WelcomeStep::tr("Caches, logs, old installers and build files. Your "
                                                     "documents are never selected for you.")));
    lastFeature = new FeatureRow(
        "clock.arrow.circlepath", 0xA9AFB9, WelcomeStep::tr("Nothing disappears quietly"),
        WelcomeStep::tr("You see every item first. Each removal is written to History, and you see how much "
                        "space really came back."));
    layout->addWidget(lastFeature);
    return column;
}

} // namespace

WelcomeStep::WelcomeStep(OnboardingFooter* footer, QWidget* parent)
    : StepLayout(tr("Welcome to Spacewren"), tr("See what fills your Mac. Get the space back safely."),
                 tr("Spacewren measures your disk, explains what each part is, and cleans only what your Mac "
                    "can rebuild on its own."),
                 footer, nullptr, parent) {
    // Done here and not in the base call, as content() writes to members that do not exist until
    // the base is constructed.
    setContent(content(barWindow_, lastFeature_));
    decoration_ = new Glow(this);
    decoration_->setFixedSize(210, 210);
    // The glow lies over the page, so clicks must pass through it and its glyph to whatever is
    // below.
    decoration_->setAttribute(Qt::WA_TransparentForMouseEvents);
    hideFromAccessibility(decoration_);
    auto* glyph = new PixelGlyph("internaldrive.fill", 0x4F8FE8, 18, 5, 1.4, true, 0, true, decoration_);
    glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
    const QSize side = glyph->sizeHint();
    glyph->setGeometry((210 - side.width()) / 2, (210 - side.height()) / 2, side.width(), side.height());
    decoration_->raise();
}

void WelcomeStep::resizeEvent(QResizeEvent* event) {
    StepLayout::resizeEvent(event);
    // Keeps the glow 14 points from the top and right edges; no layout manages it.
    decoration_->move(width() - 14 - decoration_->width(), 14);
    fitBar();
}

void WelcomeStep::showEvent(QShowEvent* event) {
    StepLayout::showEvent(event);
    // Showing a page again at the same size brings no resize event, so the bar is fitted here too.
    fitBar();
}

int WelcomeStep::barRows() const {
    return barWindow_->rows();
}

// Gives the bar the largest row count the card has room for, from fewestRows to fullRows. The sum
// starts with the layout's margins, 44 + 30 = 74, and adds the height of each item. Negative room
// still yields fewestRows.
void WelcomeStep::fitBar() {
    if (footer() == nullptr || height() <= 0) {
        return;
    }
    // From the heights the items ask for, not from where the layout squeezed them.
    layout()->activate();
    int needed = layout()->contentsMargins().top() + layout()->contentsMargins().bottom();
    for (int i = 0; i < layout()->count(); ++i) {
        QLayoutItem* item = layout()->itemAt(i);
        // Fixed spacers count in full. The expanding one above the footer is slack, so it is left
        // out and footGap stands in for it below.
        if (item->spacerItem() == nullptr ||
            item->spacerItem()->sizePolicy().verticalPolicy() == QSizePolicy::Fixed) {
            // Wrapped text grows taller as the card narrows, so its height is asked for at the
            // real width.
            needed += item->hasHeightForWidth() ? item->heightForWidth(layout()->contentsRect().width())
                                                : item->sizeHint().height();
        }
    }
    // The content item's height already includes the bar, so its present height is taken out
    // again. The result then does not depend on the current row count, and a repeated call settles
    // on the same number.
    needed += footGap - barWindow_->height();
    const int room = height() - needed;
    const int rows = std::clamp(static_cast<int>(room / PixelBarGeometry::pitch), fewestRows, fullRows);
    // Setting the rows changes a fixed height and triggers a new layout, so an unchanged count is
    // skipped.
    if (rows != barWindow_->rows()) {
        barWindow_->setRows(rows);
    }
}

} // namespace Spacewren
