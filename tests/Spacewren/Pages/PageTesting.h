#pragma once

#include "Spacewren/Design/MotionPreference.h"

#include <QCoreApplication>
#include <QWidget>

namespace TestSupport {

// Shows a page as the main window would, off screen, at the window's default page size and without
// animations, and lets its first queued work run.
inline void showPage(QWidget& page) {
    Spacewren::MotionPreference{.enabled = false}.apply(&page);
    page.resize(851, 740);
    page.setAttribute(Qt::WA_DontShowOnScreen, true);
    page.show();
    for (int turn = 0; turn < 20; ++turn) {
        QCoreApplication::processEvents();
    }
}

} // namespace TestSupport
