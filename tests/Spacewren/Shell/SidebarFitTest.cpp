#include "Spacewren/Design/MotionPreference.h"
#include "Spacewren/Model/ModelFixture.h"
#include "Spacewren/Shell/SidebarRow.h"
#include "Spacewren/Shell/SidebarView.h"

#include <QScrollArea>
#include <QScrollBar>

using namespace Spacewren;

namespace {

class SidebarFit : public TestSupport::ModelFixture {};

} // namespace

// At the window's default height and at its minimum every row of the list shows without scrolling, none
// under the bottom rows' divider; below that the list may scroll, and then its scroll bar shows that it does.
TEST_F(SidebarFit, EveryRowShowsAtTheDefaultAndTheMinimumHeight) {
    make();
    SidebarView view(*model);
    MotionPreference{.enabled = false}.apply(&view);
    view.setAttribute(Qt::WA_DontShowOnScreen, true);
    view.resize(SidebarView::columnWidth, 740);
    view.show();
    settle();

    auto* scroll = view.findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    for (const int height : {740, 700}) {
        SCOPED_TRACE(height);
        view.resize(SidebarView::columnWidth, height);
        settle();
        const QRect visible(scroll->viewport()->mapTo(&view, QPoint(0, 0)), scroll->viewport()->size());
        int rows = 0;
        for (AppSection section : allAppSections) {
            const SidebarRow* row = view.rowFor(section);
            if (row == nullptr) {
                continue;
            }
            ++rows;
            const QRect placed(row->mapTo(&view, QPoint(0, 0)), row->size());
            EXPECT_TRUE(view.rect().contains(placed)) << title(section).toStdString();
            if (view.scrolls(section)) {
                EXPECT_TRUE(visible.contains(placed)) << title(section).toStdString();
            }
        }
        EXPECT_EQ(rows, 16);
        EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);
    }

    for (const int height : {560, 700, 900}) {
        view.resize(SidebarView::columnWidth, height);
        settle();
        QScrollBar* bar = scroll->verticalScrollBar();
        EXPECT_EQ(bar->isVisible(), bar->maximum() > 0) << height;
        EXPECT_EQ(bar->maximum() > 0, height < 700) << height;
    }
    EXPECT_FALSE(view.isCompact()) << "a tall window has room for the rows at full height";
}
