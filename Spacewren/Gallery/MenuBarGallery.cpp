// The menu-bar panel as "--menu-preview" shows it, after the demo scan and during a cleanup.
#include "Spacewren/Gallery/DemoPage.h"
#include "Spacewren/Gallery/Gallery.h"
#include "Spacewren/Model/AppModel.h"
#include "Spacewren/Shell/MenuBarView.h"

#include <QPainterPath>
#include <QRegion>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace Spacewren::Gallery {

// Named for this file: the gallery's files are compiled together.
namespace menuBarGallery {

// The panel clipped to a rounded card, as the main window's preview draws it.
class PreviewCard : public QWidget {
  public:
    explicit PreviewCard(QWidget* content) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
    }

  protected:
    void resizeEvent(QResizeEvent* event) override {
        QPainterPath path;
        path.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(event->size())), 12, 12);
        setMask(QRegion(path.toFillPolygon().toPolygon()));
    }
};

std::unique_ptr<QWidget> panel(std::function<void(AppModel&)> prepare) {
    return demoPage([](AppModel& model) { return new PreviewCard(new MenuBarView(model, [] {})); },
                    {.scanned = true, .prepare = std::move(prepare), .size = {MenuBarView::panelWidth, 0}});
}

const Registration preview{"page-menu-preview", [] { return panel({}); }};

const Registration cleaning{"page-menu-preview-cleaning", [] {
                                return panel([](AppModel& model) {
                                    model.settings().setAutopilotEnabled(true);
                                    model.setIsWorking(true);
                                    model.setStatus(ScanStatus::makeBusy(QStringLiteral("Clearing caches"),
                                                                         QStringLiteral("/Users")));
                                });
                            }};

} // namespace menuBarGallery

} // namespace Spacewren::Gallery
