// The three button looks in their states, the palette and every symbol of the registry.
#include "Spacewren/Design/SymbolRegistry.h"
#include "Spacewren/Design/Theme.h"
#include "Spacewren/Design/ThemedButton.h"
#include "Spacewren/Gallery/Caption.h"
#include "Spacewren/Gallery/Gallery.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>

namespace Spacewren::Gallery {

// Named for this file: the gallery's files are compiled together.
namespace themeGallery {

// Creates a button of the given look and forces its state, since no mouse takes part. The
// remaining arguments are handed to the constructor of the button.
template <typename Button, typename... Args>
Button* button(bool hovering, bool enabled, bool down, Args... args) {
    auto* b = new Button(args...);
    b->setEnabled(enabled);
    b->setHovering(hovering);
    b->setDown(down);
    return b;
}

// One row per look and one column per state. Row 0 and column 0 hold the captions, hence the i + 1
// below.
std::unique_ptr<QWidget> buttons() {
    auto grid = std::make_unique<QWidget>();
    auto* layout = new QGridLayout(grid.get());
    layout->setHorizontalSpacing(24);
    layout->setVerticalSpacing(18);
    const QStringList states = {QStringLiteral("normal"), QStringLiteral("hovered"),
                                QStringLiteral("disabled"), QStringLiteral("disabled, hovered"),
                                QStringLiteral("pressed")};
    for (int i = 0; i < states.size(); ++i) {
        layout->addWidget(caption(states[i]), 0, i + 1);
    }
    layout->addWidget(caption(QStringLiteral("Pill")), 1, 0);
    layout->addWidget(caption(QStringLiteral("Accent")), 2, 0);
    layout->addWidget(caption(QStringLiteral("Quiet")), 3, 0);
    // These three arrays are read in step with `states`. Index 3, for example, gives hovering
    // true, enabled false and down false, which is the column "disabled, hovered".
    const bool hovering[] = {false, true, false, true, false};
    const bool enabled[] = {true, true, false, false, true};
    const bool down[] = {false, false, false, false, true};
    // The 5 is the length of the arrays and of `states`; a further state has to be added to all of
    // them.
    for (int i = 0; i < 5; ++i) {
        layout->addWidget(button<PillButton>(hovering[i], enabled[i], down[i], QStringLiteral("Rescan")), 1,
                          i + 1);
        auto* accent = button<AccentButton>(hovering[i], enabled[i], down[i], QStringLiteral("Clean 4.2 GB"),
                                            std::uint32_t{0xF0883E});
        layout->addWidget(accent, 2, i + 1);
        auto* quiet = button<QuietButton>(hovering[i], enabled[i], down[i], QStringLiteral("Add folder"));
        quiet->setSymbol("plus");
        layout->addWidget(quiet, 3, i + 1);
    }
    return grid;
}

const Registration buttonStates{"theme-buttons", [] { return buttons(); }};

// Every symbol in the category colours, with its name beneath.
class SymbolSheet : public QWidget {
  public:
    SymbolSheet() {
        const int count = static_cast<int>(SymbolRegistry::names().size());
        // Rounds up to whole rows: 17 symbols would give (17 + 7) / 8 = 3 rows and a height of
        // 174. Dividing before multiplying is what makes the rounding work.
        setFixedSize(columns * cellWidth, (count + columns - 1) / columns * cellHeight);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QFont font;
        font.setPixelSize(9);
        painter.setFont(font);
        int index = 0;
        for (std::string_view name : SymbolRegistry::names()) {
            // The cells fill row by row: index 10 lands in column 2 of row 1, at x = 300 and y =
            // 58.
            const int x = index % columns * cellWidth;
            const int y = index / columns * cellHeight;
            // Nine colours take turns, so index 9 starts again with the first. The list of
            // categories must have at least nine entries.
            const QColor color =
                hexColor(categoryHex(Wrenbase::allCategories[static_cast<std::size_t>(index) % 9]));
            // Centres the 28-pixel image: (150 - 28) / 2 leaves 61 on either side.
            painter.drawImage(QPointF(x + (cellWidth - 28) / 2.0, y + 6),
                              SymbolRegistry::image(name, QSize(28, 28), color));
            painter.setPen(Theme::textSecondary());
            // The length is passed along because a string_view need not end in a null character.
            painter.drawText(QRect(x, y + 38, cellWidth, 14), Qt::AlignCenter,
                             QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
            ++index;
        }
    }

  private:
    // Used for both the size of the sheet and the painting, so the cells keep filling it exactly
    // when one of these changes.
    static constexpr int columns = 8;
    static constexpr int cellWidth = 150;
    static constexpr int cellHeight = 58;
};

const Registration symbols{"theme-symbols", [] { return std::make_unique<SymbolSheet>(); }};

} // namespace themeGallery

} // namespace Spacewren::Gallery
