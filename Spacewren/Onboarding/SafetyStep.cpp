/*
 * Builds the page that shows protected kinds of data as a two-column grid of painted cells, with a
 * note below. The list is made first and kept in shields_; the constructor turns each entry into a
 * cell, records it in cells_ in the same order, and hands the finished column to the base class.
 */
#include "Spacewren/Onboarding/SafetyStep.h"

#include "Spacewren/Design/PanelPainting.h"
#include "Spacewren/Design/SymbolLabel.h"
#include "Spacewren/Design/TextStyle.h"
#include "Spacewren/Design/Theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace Spacewren {

namespace {

// Display text only; the protection table itself lives in the core.
std::vector<SafetyStep::Shield> shieldList() {
    // Built anew on each call, so the titles are translated when the page is made; a static list
    // would keep the first language.
    return {
        {"lock.fill", SafetyStep::tr("macOS, keychains and keys")},
        {"envelope.fill", SafetyStep::tr("Mail and Messages")},
        {"icloud.fill", SafetyStep::tr("iCloud Drive and cloud folders")},
        {"iphone", SafetyStep::tr("iPhone and iPad backups")},
        {"photo.fill", SafetyStep::tr("Photos libraries")},
        {"sparkle", SafetyStep::tr("Claude, Codex and other AI tools")},
        {"hammer.fill", SafetyStep::tr("Xcode Archives and toolchains")},
        {"globe", SafetyStep::tr("Browser profiles and logins")},
    };
}

// One grid entry: symbol and title in a row over a painted panel. The panel is drawn in
// paintEvent, which Qt runs before the child labels paint, so they stay on top.
class ShieldCell : public QWidget {
  public:
    explicit ShieldCell(const SafetyStep::Shield& shield) {
        setFixedHeight(38);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(12, 0, 12, 0);
        layout->setSpacing(10);
        layout->addWidget(symbolLabel(shield.symbol, 13, Theme::success(), 20), 0, Qt::AlignVCenter);
        layout->addWidget(styledLabel(shield.title, systemFont(13.5), Theme::text()), 0, Qt::AlignVCenter);
        layout->addStretch(1);
        setAccessibleName(shield.title);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paintPanel(painter, rect(), 9, Theme::card(), Theme::cardStroke());
    }
};

} // namespace

// The base gets no content because it is constructed before shields_ and cells_, which the grid
// needs; setContent adds the column at the end.
SafetyStep::SafetyStep(OnboardingFooter* footer, QWidget* parent)
    : StepLayout(tr("Your data stays yours"), tr("Some folders are off limits, even next to caches."),
                 tr("Other cleaners have removed chat history, AI memory and printer setups because they sat "
                    "near junk. Spacewren skips these on every scan and every clean, Autopilot included."),
                 footer, nullptr, parent),
      shields_(shieldList()) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* grid = new QWidget;
    grid->setFixedWidth(600);
    auto* gridLayout = new QGridLayout(grid);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setHorizontalSpacing(10);
    gridLayout->setVerticalSpacing(10);
    for (std::size_t index = 0; index < shields_.size(); ++index) {
        auto* cell = new ShieldCell(shields_[index]);
        cells_.push_back(cell);
        // Fills row by row: index 5 lands in row 2, column 1. shields_[i] and cells_[i] therefore
        // describe the same entry.
        gridLayout->addWidget(cell, static_cast<int>(index / 2), static_cast<int>(index % 2));
    }
    // Equal stretch shares the fixed width evenly: (600 - 10) / 2 = 295 points per column, unless
    // a title needs more.
    gridLayout->setColumnStretch(0, 1);
    gridLayout->setColumnStretch(1, 1);
    column->addWidget(grid, 0, Qt::AlignLeft);
    column->addSpacing(16);

    auto* note = new QHBoxLayout;
    note->setSpacing(6);
    note->addWidget(symbolLabel("slider.horizontal.3", 12.5, Theme::textTertiary()), 0, Qt::AlignVCenter);
    note->addWidget(styledLabel(tr("See the full list, or add your own folders, in Settings › Advanced."),
                                systemFont(12.5), Theme::textTertiary()),
                    0, Qt::AlignVCenter);
    note->addStretch(1);
    column->addLayout(note);
    setContent(content);
}

} // namespace Spacewren
