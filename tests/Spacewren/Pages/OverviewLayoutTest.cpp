#include "PageFixture.h"
#include "PageTesting.h"

#include "Spacewren/Design/ElidedLabel.h"
#include "Spacewren/Design/LegendView.h"
#include "Spacewren/Design/PixelBarView.h"
#include "Spacewren/Pages/HealthRow.h"
#include "Spacewren/Pages/OverviewPage.h"
#include "Spacewren/Pages/QuickTile.h"
#include "Spacewren/Pages/RecommendationCard.h"

#include <QCoreApplication>

using namespace Spacewren;
using Wrenbase::Category;
using Wrenbase::CleanupKind;

namespace {

class OverviewLayoutTest : public TestSupport::PageFixture {};

// The height a view needs at its width.
int neededHeight(const QWidget* view) {
    return view->hasHeightForWidth() ? view->heightForWidth(view->width()) : view->sizeHint().height();
}

QRect inPage(const QWidget* view, const QWidget* page) {
    return QRect(view->mapTo(page, QPoint(0, 0)), view->size());
}

} // namespace

// The usage bar gets its eighteen rows at the window's default and minimum sizes, and nothing else on the
// page is squeezed or pushed out for them: the label band above the cells lies over the header's foot
// instead.
TEST_F(OverviewLayoutTest, TheBarHasItsRowsAndEverythingElseItsHeight) {
    model->setVolume({512'000'000'000, 188'000'000'000});
    model->setCategories({{Category::apps, 52'600'000'000}, {Category::caches, 46'000'000'000}});
    scanned({file("Library/Caches/a", 45'600'000'000, CleanupKind::appCaches,
                  Wrenbase::RebuildCost::automatic, true)});
    // The page sizes of the main window at 1120 x 740 and at its 1020 x 700 minimum.
    for (const QSize size : {QSize(851, 740), QSize(751, 700)}) {
        SCOPED_TRACE(size.width());
        auto page = pageOver<OverviewPage>();
        TestSupport::showPage(*page);
        page->resize(size);
        QCoreApplication::processEvents();

        PixelBarView* bar = page->bar();
        EXPECT_EQ(bar->rows(), OverviewPage::barRows);
        EXPECT_EQ(bar->height(), OverviewPage::barRows * 6 + 44);
        const QRect cells = inPage(bar, page.get()).adjusted(0, 44, 0, 0);
        // The cells start under the header; only the band reaches over it.
        EXPECT_GT(cells.top(), inPage(page->header(), page.get()).bottom());

        // Top to bottom: legend, health row, card, then the row of tiles.
        int previousBottom = cells.bottom();
        const auto expectWhole = [&](QWidget* view, int above) {
            SCOPED_TRACE(view->metaObject()->className());
            ASSERT_TRUE(view->isVisibleTo(page.get()));
            const QRect placed = inPage(view, page.get());
            EXPECT_GE(view->height(), neededHeight(view));
            EXPECT_GT(placed.top(), above);
            EXPECT_LE(placed.bottom(), page->height() - 1);
        };
        for (QWidget* view : {static_cast<QWidget*>(page->legend()), static_cast<QWidget*>(page->healthRow()),
                              static_cast<QWidget*>(page->card())}) {
            expectWhole(view, previousBottom);
            previousBottom = inPage(view, page.get()).bottom();
        }
        for (AppSection section : OverviewPage::quickTileSections) {
            expectWhole(page->tile(section), previousBottom);
        }
        // A section the scan found nothing for says so in full, even at the minimum width.
        const QuickTile* installers = page->tile(AppSection::installers);
        ASSERT_EQ(installers->valueText(), QStringLiteral("Nothing found"));
        bool whole = false;
        for (const ElidedLabel* label : installers->findChildren<ElidedLabel*>()) {
            whole =
                whole || (label->isVisibleTo(page.get()) && label->shownText() == installers->valueText());
        }
        EXPECT_TRUE(whole);
    }
}
