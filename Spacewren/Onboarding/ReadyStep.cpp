#include "Spacewren/Onboarding/ReadyStep.h"

#include "Spacewren/Design/SymbolLabel.h"
#include "Spacewren/Design/TextStyle.h"
#include "Spacewren/Design/Theme.h"
#include "Spacewren/Design/WrappingLabel.h"
#include "Spacewren/Desktop/TrayPresence.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace Spacewren {

namespace {

QWidget* content() {
    auto* column = new QWidget;
    column->setMaximumWidth(600);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 6, 0, 0);
    layout->setSpacing(12);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(symbolLabel("menubar.rectangle", 15, Theme::textTertiary(), 34), 0, Qt::AlignVCenter);
    auto* text = new WrappingLabel(QString(), systemFont(13), Theme::textTertiary());
    // Only a desktop that shows the icon has it to glance at; a tray that comes or goes while the step shows
    // changes what it says.
    TrayPresence::follow(text, [text](bool hasTray) {
        text->setText(hasTray ? ReadyStep::tr("Spacewren also sits in the menu bar, so free space is one "
                                              "glance away. Quit it there and it is fully closed: no helpers "
                                              "keep running.")
                              : ReadyStep::tr("This desktop shows no tray icons, so Spacewren lives in its "
                                              "window. Quit it and it is fully closed: no helpers keep "
                                              "running."));
        // Once laid out; before that its first width sets its height.
        if (text->isVisible()) {
            text->fitHeight();
        }
    });
    row->addWidget(text, 1, Qt::AlignVCenter);
    layout->addLayout(row);
    return column;
}

} // namespace

ReadyStep::ReadyStep(OnboardingFooter* footer, QWidget* parent)
    : StepLayout(tr("All set"), tr("Ready for the first scan."),
                 tr("It takes a minute or two. Nothing is removed until you choose it."), footer, content(),
                 parent) {}

} // namespace Spacewren
