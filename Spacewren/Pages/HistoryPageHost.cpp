/*
 * Keeps the shown history in step with the model by replacing the whole page rather than updating
 * it. Six change signals share one queued flag; a zero timer then runs rebuild(), which makes a
 * page from the model's current values, swaps it into the layout and carries the scroll position
 * and keyboard focus across. The actions given to a page call the model and do not touch the page
 * themselves.
 */
#include "Spacewren/Pages/HistoryPageHost.h"

#include "Spacewren/Design/ActionFocus.h"
#include "Spacewren/Model/AppModel.h"
#include "Spacewren/Pages/HistoryPage.h"
#include "Spacewren/Pages/OpenTrashInFinder.h"

#include "Wrenbase/Removal/InterruptedDeletion.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace Spacewren {

using Wrenbase::LogStatus;

HistoryPageHost::HistoryPageHost(AppModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    page_ = makeHistoryPage(model_);
    layout->addWidget(page_);
    // Several values change together after a reload: one rebuild for all of them.
    const auto queue = [this] {
        // The zero timer waits for the event loop, so a click handler inside the old page can
        // return before that page is deleted.
        if (!rebuildQueued_) {
            rebuildQueued_ = true;
            QTimer::singleShot(0, this, [this] { rebuild(); });
        }
    };
    connect(&model_, &AppModel::historyChanged, this, queue);
    connect(&model_, &AppModel::restorableChanged, this, queue);
    connect(&model_, &AppModel::weeklyFreedChanged, this, queue);
    connect(&model_, &AppModel::historyLimitChanged, this, queue);
    connect(&model_, &AppModel::isRemovingChanged, this, queue);
    connect(&model_.settings(), &AppSettings::freedTotalChanged, this, queue);
}

HistoryPage* HistoryPageHost::makeHistoryPage(AppModel& model) {
    HistoryPage::Entries entries;
    for (const Wrenbase::DeletionLogEntry& entry : model.history()) {
        // Companions go with their item; a deletion's start line with its outcome.
        if (entry.status != LogStatus::trashedWith && entry.status != LogStatus::deletedWith &&
            entry.status != Wrenbase::InterruptedDeletion::started) {
            entries.push_back(entry);
        }
    }
    // Counted before the filter above: with a limit of 500, 500 logged lines of which 20 are
    // companions show 480 rows and still offer older ones.
    const bool hasMore = qint64(model.history().size()) >= model.historyLimit();
    // The page's actions hold a guarded pointer, so they do nothing once the model is gone.
    QPointer<AppModel> guarded(&model);
    auto* page = new HistoryPage(
        std::move(entries), HistoryPage::EntrySet(model.restorable().begin(), model.restorable().end()),
        hasMore, model.settings().freedTotal(), model.weeklyFreed(),
        [guarded] {
            if (guarded) {
                guarded->setHistoryLimit(guarded->historyLimit() + AppModel::historyPageStep);
                guarded->reloadHistory();
            }
        },
        [guarded] {
            if (guarded) {
                openTrashInFinder(*guarded);
            }
        },
        [guarded](const Wrenbase::DeletionLogEntry& entry) {
            if (guarded) {
                guarded->putBack(entry);
            }
        });
    page->setRemovalRunning(model.isRemoving());
    return page;
}

void HistoryPageHost::rebuild() {
    // Cleared first, so a change arriving during the rebuild queues another one.
    rebuildQueued_ = false;
    const int scroll = page_->scrollValue();
    // A keyboard user (on the "Put back" just pressed) stays at the same place of the Tab order.
    std::optional<std::size_t> focusAt;
    if (holdsFocus(page_)) {
        const std::vector<QWidget*> stops = tabStops(page_);
        const auto found = std::find(stops.begin(), stops.end(), window()->focusWidget());
        // Focus on a widget outside the listed stops counts as the first stop.
        focusAt = static_cast<std::size_t>(found == stops.end() ? 0 : found - stops.begin());
    }
    HistoryPage* next = makeHistoryPage(model_);
    layout()->replaceWidget(page_, next);
    delete page_;
    page_ = next;
    page_->setScrollValue(scroll);
    if (focusAt) {
        const std::vector<QWidget*> stops = tabStops(page_);
        if (!stops.empty()) {
            // The new page may have fewer stops: place 7 among 5 stops becomes the last, 4.
            stops[std::min(*focusAt, stops.size() - 1)]->setFocus(Qt::OtherFocusReason);
        }
    }
}

} // namespace Spacewren
