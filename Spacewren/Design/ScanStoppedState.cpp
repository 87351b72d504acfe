/*
 * Lays out a muted section glyph, a wrapped line of text and a button in a centred column. A click
 * runs the callback given at construction, and setWorking decides whether the button can be
 * clicked.
 */
#include "Spacewren/Design/ScanStoppedState.h"

#include "Spacewren/Design/PixelGlyph.h"
#include "Spacewren/Design/SectionEmptyState.h"
#include "Spacewren/Design/TextStyle.h"
#include "Spacewren/Design/Theme.h"
#include "Spacewren/Design/ThemedButton.h"

#include <QLabel>
#include <QVBoxLayout>

namespace Spacewren {

ScanStoppedState::ScanStoppedState(AppSection section, bool isWorking, std::function<void()> onRescan,
                                   QWidget* parent)
    : QWidget(parent),
      glyph_(mutedGlyph(std::string(icon(section)), sectionHex(section), 13, 3, 1.2, false)) {
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(16);
    // This stretch and the one at the end share the spare height equally, which keeps the column
    // in the middle.
    layout->addStretch(1);
    layout->addWidget(glyph_, 0, Qt::AlignHCenter);
    QLabel* label = styledLabel(tr("The scan stopped before it finished.", "Empty state after a failed scan"),
                                systemFont(14), Theme::textTertiary());
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    layout->addWidget(label);
    button_ = new PillButton(tr("Rescan", "Button: start the scan again"));
    connect(button_, &QAbstractButton::clicked, this, [onRescan = std::move(onRescan)] {
        // An empty function would throw when called, so without a callback a click does nothing.
        if (onRescan) {
            onRescan();
        }
    });
    layout->addWidget(button_, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    // Comes last because setWorking uses button_, which is assigned above.
    setWorking(isWorking);
}

void ScanStoppedState::setWorking(bool working) {
    button_->setEnabled(!working);
}

} // namespace Spacewren
