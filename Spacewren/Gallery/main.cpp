// Renders every view of the gallery offscreen to DIR/<name>.png:
//   spacewren-gallery --out DIR [--only SUBSTRING] [--list]
#include "Spacewren/Design/Theme.h"
#include "Spacewren/Desktop/AppTranslations.h"
#include "Spacewren/Gallery/Gallery.h"

#include <QApplication>
#include <QDir>
#include <QPalette>
#include <QVBoxLayout>

#include <cstdio>
#include <cstring>
#include <string>

using namespace Spacewren;

// Named for this file: the gallery's files are compiled together.
namespace galleryMain {

// The window background with some room around the view, as a page would show it.
std::unique_ptr<QWidget> stage(std::unique_ptr<QWidget> view) {
    // Once `view` is released into the layout, the frame owns it through Qt's parent link, so
    // dropping the returned pointer destroys both.
    auto frame = std::make_unique<QWidget>();
    frame->setAutoFillBackground(true);
    QPalette palette = frame->palette();
    palette.setColor(QPalette::Window, Theme::window());
    palette.setColor(QPalette::WindowText, Theme::text());
    frame->setPalette(palette);
    auto* layout = new QVBoxLayout(frame.get());
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addWidget(view.release());
    return frame;
}

// Status 2 marks a wrong command line, while `main` returns 1 when the folder or an image could
// not be written.
int usage() {
    std::fprintf(stderr, "usage: spacewren-gallery --out DIR [--only SUBSTRING] [--list]\n");
    return 2;
}

} // namespace galleryMain

int main(int argc, char** argv) {
    // Qt picks its platform plugin while `QApplication` is constructed, so the variable must be
    // set before that. A value already in the environment wins.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    installTranslations(app);
    QString out;
    std::string only;
    bool list = false;
    for (int i = 1; i < argc; ++i) {
        // An option that needs a value but comes last fails the `i + 1 < argc` test and falls
        // through to the usage message.
        if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
            out = QString::fromLocal8Bit(argv[++i]);
        } else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
            only = argv[++i];
        } else if (std::strcmp(argv[i], "--list") == 0) {
            list = true;
        } else {
            return galleryMain::usage();
        }
    }
    // Listing comes before the check of `out`, so `--list` works without `--out`.
    if (list) {
        for (const Gallery::Entry& entry : Gallery::entries()) {
            std::printf("%s\n", entry.name.c_str());
        }
        return 0;
    }
    if (out.isEmpty()) {
        return galleryMain::usage();
    }
    if (!QDir().mkpath(out)) {
        std::fprintf(stderr, "spacewren-gallery: cannot create %s\n", qPrintable(out));
        return 1;
    }
    int failures = 0;
    for (const Gallery::Entry& entry : Gallery::entries()) {
        if (!only.empty() && entry.name.find(only) == std::string::npos) {
            continue;
        }
        std::unique_ptr<QWidget> view = entry.build();
        // Taken before the move into `stage`, because the setup step works on the view itself and
        // not on the frame around it.
        QWidget* inner = view.get();
        std::unique_ptr<QWidget> frame = galleryMain::stage(std::move(view));
        // With this attribute `show()` still polishes and lays out the widgets, but no window
        // appears even on a real display.
        frame->setAttribute(Qt::WA_DontShowOnScreen, true);
        frame->show();
        QApplication::processEvents();
        if (entry.setup) {
            entry.setup(*inner);
            QApplication::processEvents();
            // A state reached by the setup step may need more room than the first layout gave the view.
            frame->adjustSize();
            QApplication::processEvents();
        }
        const QString file = QDir(out).filePath(QString::fromStdString(entry.name) + QStringLiteral(".png"));
        // A failed write is counted and the loop goes on, so one bad file costs only its own
        // image, yet the exit status is still 1.
        if (!frame->grab().save(file)) {
            std::fprintf(stderr, "spacewren-gallery: cannot write %s\n", qPrintable(file));
            ++failures;
            continue;
        }
        std::printf("%s\n", qPrintable(file));
    }
    return failures == 0 ? 0 : 1;
}
