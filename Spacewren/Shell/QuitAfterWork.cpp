#include "Spacewren/Shell/QuitAfterWork.h"

#include "Spacewren/Model/AppModel.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <cstdio>

namespace Spacewren {

QuitAfterWork::QuitAfterWork(AppModel& model, std::function<void()> hide, std::function<void()> quit,
                             QObject* parent)
    : QObject(parent), model_(model), hide_(std::move(hide)), quit_(std::move(quit)) {
    QCoreApplication::instance()->installEventFilter(this);
    // Looked at on the next turn: work that ends often starts the next step at once (Autopilot's removal).
    for (auto changed : {&AppModel::isWorkingChanged, &AppModel::isRemovingChanged}) {
        connect(&model_, changed, this, [this] { QTimer::singleShot(0, this, &QuitAfterWork::check); });
    }
}

QuitAfterWork::~QuitAfterWork() {
    if (QCoreApplication* application = QCoreApplication::instance()) {
        application->removeEventFilter(this);
    }
}

void QuitAfterWork::cancel() {
    setWaiting(false);
}

bool QuitAfterWork::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Quit || watched != QCoreApplication::instance() || leaving_ ||
        !model_.isWorking()) {
        return false;
    }
    if (!waiting_) {
        std::fprintf(stderr, "spacewren: quitting once the cleanup under way has ended\n");
        std::fflush(stderr);
    }
    setWaiting(true);
    hide_();
    // A question nobody can see any more is answered no; a removal ends after the items it is removing.
    model_.answerPermanentDeletion(false);
    check();
    return true;
}

void QuitAfterWork::setWaiting(bool waiting) {
    if (waiting_ != waiting) {
        waiting_ = waiting;
        emit waitingChanged(waiting);
    }
}

void QuitAfterWork::check() {
    if (!waiting_) {
        return;
    }
    if (model_.isWorking()) {
        if (model_.isRemoving() && model_.isBusy()) {
            model_.stopWork();
        }
        return;
    }
    setWaiting(false);
    leaving_ = true;
    quit_();
}

} // namespace Spacewren
