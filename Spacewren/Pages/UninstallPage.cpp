/*
 * Lists the apps the user installed, shows the files of the chosen one and uninstalls it after a
 * confirmation. Methods change a few fields, such as chosen_, candidates_, excluded_ and query_,
 * then call refresh, which brings the whole page in line and rebuilds rows or detail only when
 * their data differ. Files, apps and icons load asynchronously, and their answers are checked
 * before use. The app list lives behind apps_; a change there has to reach appsChanged. The button
 * leads through requestUninstall to uninstall, then to removeUninstalled or a failure line.
 */
#include "Spacewren/Pages/UninstallPage.h"
#include "Spacewren/Services/ByteText.h"

#include "Spacewren/Design/AccessibleRows.h"
#include "Spacewren/Design/ClickTracker.h"

#include "Spacewren/Design/CandidateRow.h"
#include "Spacewren/Design/CheckBox.h"
#include "Spacewren/Design/DividerLine.h"
#include "Spacewren/Design/ElidedLabel.h"
#include "Spacewren/Design/FileIcon.h"
#include "Spacewren/Design/FocusRing.h"
#include "Spacewren/Design/KindTexts.h"
#include "Spacewren/Design/PageBar.h"
#include "Spacewren/Design/PixelDots.h"
#include "Spacewren/Design/RowBackground.h"
#include "Spacewren/Design/RowDissolve.h"
#include "Spacewren/Design/RowFocusGroup.h"
#include "Spacewren/Design/SectionEmptyState.h"
#include "Spacewren/Design/SectionScaffold.h"
#include "Spacewren/Design/Spinner.h"
#include "Spacewren/Design/TextStyle.h"
#include "Spacewren/Design/Theme.h"
#include "Spacewren/Design/ThemedButton.h"
#include "Spacewren/Model/RemovalReasonText.h"
#include "Spacewren/Pages/ToolConfirmation.h"
#include "Spacewren/Pages/ToolPageParts.h"
#include "Spacewren/Pages/ToolSymbol.h"
#include "Spacewren/Services/AppSection.h"
#include "Spacewren/Services/WatchFuture.h"
#include "Spacewren/Services/WorkPool.h"

#include "Platform/DesktopEntry.h"
#include "Platform/FileDescriptor.h"
#include "Platform/FileRead.h"
#include "Platform/UserDatabase.h"
#include "WrenbaseDirect/Uninstaller.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

namespace Spacewren {

using WrenbaseDirect::InstalledApp;
namespace fs = std::filesystem;

namespace {

// Looks strings up in the page's own translation context, so that AppRow and the free functions,
// which have no tr of that class, share its translations.
QString text(const char* source, const char* comment = nullptr, int n = -1) {
    return QCoreApplication::translate("Spacewren::UninstallPage", source, comment, n);
}

QString pathText(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

// The program's own icon when its desktop entry names one that can be found, else its file's icon. An icon
// file the entry names is read off the main thread: the file's icon stands until it arrives.
QWidget* appIcon(const InstalledApp& app, int size) {
    const qreal ratio = qGuiApp != nullptr ? qGuiApp->devicePixelRatio() : 1.0;
    auto* label = new QLabel;
    label->setFixedSize(size, size);
    label->setScaledContents(true);
    // The program's name stands beside it.
    hideFromAccessibility(label);
    // The row, and its label, may go (an uninstall, a rebuilt list) before a late icon arrives: the icon then
    // goes nowhere. The continuation runs in the application's context, which outlives every row.
    auto show = [label = QPointer<QLabel>(label), size, ratio](const QIcon& icon) {
        if (label == nullptr) {
            return;
        }
        // The ratio is given twice on purpose: first to get enough pixels, then to lay them out at
        // the right size. At size 24 and ratio 2, a pixmap of 48 pixels still measures 24.
        QPixmap pixmap = icon.pixmap(QSize(size, size), ratio);
        pixmap.setDevicePixelRatio(ratio);
        label->setPixmap(pixmap);
    };
    const QString name = QString::fromStdString(app.icon);
    // The name decides the route: an absolute path is read as an image file, an empty name uses
    // the program file's icon, and anything else is looked up as a theme name.
    if (name.startsWith(QLatin1Char('/'))) {
        show(cachedFileIcon(pathText(app.url), Wrenbase::FileKind::app));
        // Rounded up so that the image is not short of pixels: 24 at a ratio of 1.3 is 31.2, so 32
        // are asked for.
        const int pixels = static_cast<int>(std::ceil(size * ratio));
        QtConcurrent::run(&taskPool(), inBackground([name, pixels] {
            return UninstallPage::programIconFile(name, pixels);
        })).then(qApp, [show](const QImage& image) {
            // A file that cannot be read gives a null image, and the icon already shown stays.
            if (!image.isNull()) {
                show(QIcon(QPixmap::fromImage(image)));
            }
        });
        return label;
    }
    if (name.isEmpty()) {
        // Nothing owns the label yet, so it is deleted by hand before another widget is returned
        // in its place.
        delete label;
        return new FileIcon(pathText(app.url), size, Wrenbase::FileKind::app);
    }
    // A theme name: the theme's files are checked off the main thread before the toolkit loads one.
    show(cachedFileIcon(pathText(app.url), Wrenbase::FileKind::app));
    // Not a structured binding: clang cannot capture one.
    const std::pair<QStringList, QStringList> folders = UninstallPage::iconSearchFolders();
    // The folders were gathered on the main thread, because iconSearchFolders may change QIcon's
    // settings; the task gets copies and only looks at the disk.
    QtConcurrent::run(&taskPool(), inBackground([name, folders] {
        return UninstallPage::themeIconFilesArePlain(name, folders.first, folders.second);
    })).then(qApp, [show, name](bool plain) {
        // Back on the main thread, where pixmaps may be made. If the check failed or the theme
        // lacks the name, the first icon stays.
        if (plain && QIcon::hasThemeIcon(name)) {
            show(QIcon::fromTheme(name));
        }
    });
    return label;
}

// One app of the list: icon, name (with "Running" under it), size; the chosen one on a lighter ground.
class AppRow : public RowBackground {
  public:
    AppRow(const InstalledApp& app, std::function<void()> onChoose)
        : RowBackground(8, 0.04, std::nullopt), app_(app), onChoose_(std::move(onChoose)) {
        setFixedHeight(38);
        FocusRing::setRadius(this, 7);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(8, 0, 8, 0);
        layout->setSpacing(10);
        layout->addWidget(appIcon(app, 24), 0, Qt::AlignVCenter);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        name_ = new ElidedLabel(QString::fromStdString(app.name), systemFont(13), Theme::text());
        texts->addWidget(name_);
        running_ = styledLabel(text("Running"), systemFont(11), Theme::textTertiary());
        // Hidden until refresh calls setRunning, since a new row does not know which programs run.
        running_->setVisible(false);
        texts->addWidget(running_);
        layout->addLayout(texts, 1);
        layout->addWidget(styledLabel(formatBytes(app.bytes), systemFont(12), Theme::textTertiary()), 0,
                          Qt::AlignVCenter);
    }

    void setChosen(bool chosen) {
        // refresh calls this on every row each time. Without the early return, rows that did not
        // change would be repainted and announced to screen readers again.
        if (chosen == chosen_) {
            return;
        }
        chosen_ = chosen;
        name_->setFont(systemFont(13, chosen ? QFont::Medium : QFont::Normal));
        name_->update();
        update();
        announceRowState(this);
    }
    void setRunning(bool running) { running_->setVisible(running); }
    bool isChosen() const { return chosen_; }
    const InstalledApp& app() const { return app_; }
    // The way in for the keyboard: the focus group and Return in the search field call it, while
    // the mouse goes through mouseReleaseEvent.
    void choose() {
        if (onChoose_) {
            onChoose_();
        }
    }

  protected:
    void paintEvent(QPaintEvent* event) override {
        // Filled before the base class paints, so what that draws lies on top of the chosen row's
        // ground.
        if (chosen_) {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()), 7, 7);
            painter.fillPath(path, Theme::controlHover());
        }
        RowBackground::paintEvent(event);
    }
    void mousePressEvent(QMouseEvent* event) override {
        // The press is only noted. The choice falls on release, when clicks_ can tell whether the
        // two made a click on this row.
        clicks_.press(*event);
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        const bool click = clicks_.release(*event, *this);
        event->accept();
        // Comes last because onChoose_ refreshes the page, which may replace this very row; no
        // member is touched afterwards.
        if (click && onChoose_) {
            onChoose_();
        }
    }

  private:
    InstalledApp app_;
    std::function<void()> onChoose_;
    ElidedLabel* name_ = nullptr;
    QLabel* running_ = nullptr;
    bool chosen_ = false;
    ClickTracker clicks_;
};

} // namespace

// An absent list gives the same empty result as a list without own apps. Callers that must tell
// "not loaded" from "none", as refresh and rebuildDetail do, test the optional themselves.
UninstallPage::AppList UninstallPage::ownApps(const OptionalInstalledApps& apps) {
    AppList own;
    for (const auto& app : apps.value_or(AppList{})) {
        if (!app.isApple) {
            own.push_back(app);
        }
    }
    return own;
}

UninstallPage::AppList UninstallPage::shownApps(const AppList& own, const QString& query) {
    if (query.isEmpty()) {
        return own;
    }
    AppList shown;
    for (const auto& app : own) {
        // Matches anywhere in the name and in either case, so "edi" finds "Editor" and "Media";
        // the order of the apps stays.
        if (QString::fromStdString(app.name).contains(query, Qt::CaseInsensitive)) {
            shown.push_back(app);
        }
    }
    return shown;
}

QString UninstallPage::headline(std::size_t shownCount) {
    return tr("%n apps", "Plural variants by app count", static_cast<int>(shownCount));
}

QString UninstallPage::summary(std::int64_t totalBytes) {
    return text("Installed by you, %1 in total", "Placeholder is a byte size").arg(formatBytes(totalBytes));
}

QString UninstallPage::moveButtonTitle(bool chosen, std::size_t selectedCount, std::int64_t selectedBytes,
                                       bool removedForGood) {
    if (!chosen) {
        return text("Move to Trash");
    }
    const QString size = formatBytes(selectedBytes);
    if (removedForGood) {
        // The count includes the app, so 4 selected items read as the app and 3 more, while the
        // size covers all 4. With one item or none, the text names just the app.
        if (selectedCount > 1) {
            return tr("Uninstall app and move %n items (%1) to Trash",
                      "Button; plural variants by item count, then a byte size. The app is removed for good, "
                      "its files go to the Trash",
                      static_cast<int>(selectedCount - 1))
                .arg(size);
        }
        return text("Uninstall app (%1)", "Button; placeholder is a byte size. The app is removed for good")
            .arg(size);
    }
    if (selectedCount > 1) {
        return tr("Move app and %n items (%1) to Trash",
                  "Button; plural variants by item count, then a byte size",
                  static_cast<int>(selectedCount - 1))
            .arg(size);
    }
    return text("Move app (%1) to Trash", "Button; placeholder is a byte size").arg(size);
}

QString UninstallPage::confirmTitle(const std::optional<QString>& chosenName, std::size_t selectedCount,
                                    bool removedForGood) {
    if (!chosenName) {
        return text("Move to Trash?");
    }
    // Takes the app out of the count: 4 selected leave 3 leftovers, 1 leaves 0. The test for 0 is
    // needed because an unsigned 0 - 1 would wrap to a huge number.
    const int leftovers = selectedCount > 0 ? static_cast<int>(selectedCount - 1) : 0;
    if (removedForGood) {
        return tr("Uninstall %1 and move %n leftovers to the Trash?",
                  "App name, then plural variants by leftover count. The app is removed for good", leftovers)
            .arg(*chosenName);
    }
    // tr fills in %n before arg inserts the name, so a name that contains those characters is left
    // as it is.
    return tr("Move %1 and %n leftovers to the Trash?", "App name, then plural variants by leftover count",
              leftovers)
        .arg(*chosenName);
}

QString UninstallPage::barNoteText(const std::optional<InstalledApp>& chosen, bool chosenIsRunning,
                                   const AppList& allApps) {
    // The first note that applies wins. A running app comes first because it is the one case here
    // for which refresh also disables the button.
    if (chosen && chosenIsRunning) {
        return text("Quit %1 first.", "Placeholder is an app name").arg(QString::fromStdString(chosen->name));
    }
    if (chosen) {
        // Looks through all installed apps, not just those the page lists, so a copy hidden by the
        // search or left out of the list counts too.
        if (auto other = WrenbaseDirect::Uninstaller::sibling(*chosen, allApps)) {
            return text("Settings stay: another copy of %1 is installed.",
                        "Uninstaller bar; placeholder is an app name. Its leftovers are shared with that "
                        "copy, so "
                        "only the app goes.")
                .arg(QString::fromStdString(other->name));
        }
    }
    if (chosen && chosen->removedForGood) {
        return text("Flatpak removes the app for good; its files go to the Trash.");
    }
    return text("The app and its files go to the Trash together.");
}

QString UninstallPage::confirmMessage(bool removedForGood, bool removesAutostartEntry) {
    QString message = removedForGood
                          ? text("Flatpak removes the app for good. The selected files go to the "
                                 "Trash. You can put them back from Finder.")
                          : text("The app and the selected files go to the Trash. You can put them "
                                 "back from Finder.");
    // Linux: an autostart entry starts nothing once it is gone, but stops nothing it started either.
    if (removesAutostartEntry) {
        message += QLatin1Char(' ') + text("Removing its autostart entry takes effect at the next login.");
    }
    return message;
}

QString UninstallPage::failureText(const std::optional<QString>& why) {
    if (why) {
        return text("Nothing was moved: %1.", "Uninstaller failure line; placeholder says why").arg(*why);
    }
    return text("Nothing was moved. The files may be in use or protected.");
}

bool UninstallPage::removesAutostartEntry(const CandidateList& items) {
    // Judged by the path alone: a .desktop file lying directly in a folder called autostart.
    // autostart/tool.desktop counts, autostart/old/tool.desktop does not.
    return std::any_of(items.begin(), items.end(), [](const Wrenbase::CleanupCandidate& item) {
        return item.url.extension() == ".desktop" && item.url.parent_path().filename() == "autostart";
    });
}

// Makes the same choice between path and theme name as appIcon, but reads the files before it
// returns, and gives an empty icon where appIcon falls back to the program file's. It creates
// pixmaps, so it belongs on the main thread.
QIcon UninstallPage::programIcon(const InstalledApp& app) {
    if (app.icon.empty()) {
        return {};
    }
    const QString name = QString::fromStdString(app.icon);
    if (name.startsWith(QLatin1Char('/'))) {
        const QImage image = programIconFile(name, 96);
        return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
    }
    const auto [themes, pixmaps] = iconSearchFolders();
    if (!themeIconFilesArePlain(name, themes, pixmaps)) {
        return {};
    }
    return QIcon::hasThemeIcon(name) ? QIcon::fromTheme(name) : QIcon();
}

std::pair<QStringList, QStringList> UninstallPage::iconSearchFolders() {
    // Themes are looked for in the desktop's data folders, the Flatpak exports' among them.
    QStringList paths = QIcon::themeSearchPaths();
    QStringList fallbacks = QIcon::fallbackSearchPaths();
    for (const auto& folder : Platform::applicationDataFolders(Platform::userHome())) {
        const QString icons = QString::fromStdString((folder / "icons").string());
        const QString pixmaps = QString::fromStdString((folder / "pixmaps").string());
        // Tested for duplicates because earlier calls may have added the folder already; the lists
        // would otherwise grow with each row.
        if (!paths.contains(icons)) {
            paths.append(icons);
        }
        if (!fallbacks.contains(pixmaps)) {
            fallbacks.append(pixmaps);
        }
    }
    // Runs for each row that has a theme name, so QIcon's settings are touched only when a folder
    // was really added.
    if (paths != QIcon::themeSearchPaths()) {
        QIcon::setThemeSearchPaths(paths);
    }
    if (fallbacks != QIcon::fallbackSearchPaths()) {
        QIcon::setFallbackSearchPaths(fallbacks);
    }
    // Without a desktop theme (no platform theme) the shared base theme still holds the programs' icons.
    if (QIcon::themeName().isEmpty()) {
        QIcon::setThemeName(QStringLiteral("hicolor"));
    }
    return {paths, fallbacks};
}

// Answers false as soon as one of the folders holds something under this name that is not a
// regular file, such as a FIFO, whose opening could block. Callers then leave the theme icon
// alone. A name found nowhere gives true, so they still ask hasThemeIcon.
bool UninstallPage::themeIconFilesArePlain(const QString& name, const QStringList& themeFolders,
                                           const QStringList& pixmapFolders) {
    // A name is one file name; anything else is no theme icon.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String("..")) {
        return false;
    }
    const std::string base = QFile::encodeName(name).toStdString();
    const auto plainOrAbsent = [&base](const fs::path& folder) {
        for (const char* extension : {".png", ".svg", ".svgz", ".xpm"}) {
            std::error_code error;
            // status follows links: a link to a regular file passes, one to a device does not. A
            // missing file is no obstacle.
            const fs::file_status status = fs::status(folder / (base + extension), error);
            if (fs::exists(status) && !fs::is_regular_file(status)) {
                return false;
            }
        }
        return true;
    };
    for (const QString& folder : pixmapFolders) {
        if (!plainOrAbsent(QFile::encodeName(folder).toStdString())) {
            return false;
        }
    }
    // Theme folders hold <theme>/<size>/<context> or <theme>/<context>/<size>: three levels are enough.
    for (const QString& folder : themeFolders) {
        std::error_code error;
        // A search folder that does not exist sets the error, so the loop does not start and the
        // next folder is tried.
        fs::recursive_directory_iterator walk(QFile::encodeName(folder).toStdString(), error);
        for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
            // Entries of the search folder itself have depth 0: for hicolor/48x48/apps, hicolor is
            // 0, 48x48 is 1 and apps is 2. The apps folder is still checked below, but its
            // contents are not walked.
            if (walk.depth() >= 2) {
                walk.disable_recursion_pending();
            }
            std::error_code typeError;
            if (walk->is_directory(typeError) && !walk->is_symlink(typeError) &&
                !plainOrAbsent(walk->path())) {
                return false;
            }
        }
    }
    return true;
}

QImage UninstallPage::programIconFile(const QString& path, int size) {
    // The limit is 8 MiB; a larger file gives a null image, as any other failure here does.
    constexpr std::size_t iconFileLimit = 8 * 1024 * 1024;
    // Opened without blocking and only as a regular file: a FIFO or a device never holds the caller.
    Platform::FileDescriptor file(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat status {};
    // fstat asks the open descriptor, not the path, so the type and size belong to the very file
    // that is read next, even if the path is replaced meanwhile.
    if (!file || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        static_cast<std::size_t>(status.st_size) > iconFileLimit) {
        return {};
    }
    std::optional<std::string> data =
        Platform::readToEnd(file.get(), iconFileLimit, static_cast<std::size_t>(status.st_size));
    // Checked again on the bytes read, since the file may have grown after fstat.
    if (!data || data->size() > iconFileLimit) {
        return {};
    }
    QByteArray bytes = QByteArray::fromStdString(*data);
    // The buffer does not copy: it works on `bytes`, which has to live until the reader is done.
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, QFileInfo(path).suffix().toLower().toLatin1());
    // The content decides the format, so a PNG file with another extension can still be read.
    reader.setDecideFormatFromContent(true);
    // Formats that support it are decoded straight to the wanted size, keeping their shape: 512 by
    // 256 at a size of 96 gives 96 by 48. Others come back at their own size.
    if (reader.supportsOption(QImageIOHandler::ScaledSize) && reader.size().isValid()) {
        reader.setScaledSize(reader.size().scaled(size, size, Qt::KeepAspectRatio));
    }
    return reader.read();
}

UninstallPage::UninstallPage(
    std::function<QFuture<AppList>()> loadApps, AppsBinding apps,
    std::function<QFuture<CandidateList>(const InstalledApp&)> loadCandidates,
    std::function<std::set<std::string>()> loadRunningBundleIDs,
    std::function<QFuture<bool>(const InstalledApp&, const CandidateList&)> onUninstall,
    std::function<std::optional<QString>()> uninstallFailure, std::function<bool()> isWorking,
    std::function<qint64()> burst, QWidget* parent)
    : QWidget(parent), loadApps_(std::move(loadApps)), apps_(std::move(apps)),
      loadCandidates_(std::move(loadCandidates)), loadRunningBundleIDs_(std::move(loadRunningBundleIDs)),
      onUninstall_(std::move(onUninstall)), uninstallFailure_(std::move(uninstallFailure)),
      isWorking_(std::move(isWorking)), burst_(std::move(burst)) {
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    // The list column: search field, then the progress indicator or the apps.
    auto* listColumn = new QWidget;
    listColumn->setFixedWidth(300);
    auto* listLayout = new QVBoxLayout(listColumn);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    auto* searchBox = new QWidget;
    searchBox->setFixedHeight(30);
    searchBox->setObjectName(QStringLiteral("searchBox"));
    searchBox->setStyleSheet(
        QStringLiteral("#searchBox { background: rgba(255, 255, 255, 13); border-radius: 8px; }"));
    auto* searchRow = new QHBoxLayout(searchBox);
    searchRow->setContentsMargins(10, 0, 10, 0);
    searchRow->setSpacing(8);
    searchRow->addWidget(new ToolSymbol("magnifyingglass", 13, Theme::textTertiary(), QSize(14, 14)));
    search_ = new QLineEdit;
    search_->setFrame(false);
    search_->setPlaceholderText(text("Search"));
    search_->setAccessibleName(search_->placeholderText());
    search_->setFont(systemFont(13));
    search_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: white; }"));
    connect(search_, &QLineEdit::textChanged, this, &UninstallPage::setQuery);
    // Down reaches the apps found; Return chooses the first of them.
    search_->installEventFilter(this);
    searchRow->addWidget(search_, 1);
    auto* searchPad = new QVBoxLayout;
    searchPad->setContentsMargins(12, 12, 12, 12);
    searchPad->addWidget(searchBox);
    listLayout->addLayout(searchPad);

    // A plain holder, not a stacked widget: a reader would name that "layered pane" before the app it enters.
    auto* listHolder = new QWidget;
    // The order of the pages matters: index 0 is the progress indicator and index 1 the apps.
    // refresh and showsProgress use these numbers.
    listStack_ = new QStackedLayout(listHolder);
    auto* progress = new QWidget;
    auto* progressLayout = new QVBoxLayout(progress);
    progressLayout->addWidget(new Spinner(14), 0, Qt::AlignCenter);
    listStack_->addWidget(progress);
    appList_ = new QWidget;
    appListLayout_ = new QVBoxLayout(appList_);
    appListLayout_->setContentsMargins(8, 0, 8, 8);
    appListLayout_->setSpacing(2);
    // Stays behind the rows, because rebuildAppRows inserts them from index 0 on, and keeps a
    // short list at the top.
    appListLayout_->addStretch(1);
    // The cast relies on rebuildAppRows, which hands this group nothing but AppRow widgets.
    rowKeys_ = new RowFocusGroup([](QWidget* row) { static_cast<AppRow*>(row)->choose(); }, this);
    listStack_->addWidget(makeToolScrollArea(appList_));
    listLayout->addWidget(listHolder, 1);
    row->addWidget(listColumn);

    row->addWidget(dividerLine(Qt::Vertical));

    QWidget* detailHolder = nullptr;
    detailLayout_ = makeHolder(detailHolder);
    row->addWidget(detailHolder, 1);

    bar_ = new PageBar(QString(), hexColor(sectionHex(AppSection::uninstaller)));
    barNote_ = bar_->note();
    dots_ = bar_->dots();
    moveButton_ = new AccentButton(text("Move to Trash"), sectionHex(AppSection::uninstaller));
    // Queued, so the confirmation opens after the button has finished handling its click.
    connect(moveButton_, &QAbstractButton::clicked, this, &UninstallPage::requestUninstall,
            Qt::QueuedConnection);
    bar_->addButton(moveButton_);
    scaffold_ = installScaffold(this, AppSection::uninstaller, content, bar_, static_cast<int>(burst_()));

    failureLine_ = styledLabel(QString(), systemFont(12), Theme::danger());
    // A child of the page but in no layout: it floats over the bottom edge without moving
    // anything, and placeFailureLine has to position it by hand.
    failureLine_->setParent(this);
    failureLine_->setContentsMargins(12, 6, 12, 6);
    failureLine_->hide();

    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // Programs may have started or quit while another application was in front, so the running
        // ones are read again on return.
        if (state == Qt::ApplicationActive) {
            reloadRunning();
        }
    });

    // Both fields are set before the first refresh, which reads the running ids. appsLoaded_ lets
    // appsChanged notice later that a loaded list was cleared.
    runningBundleIDs_ = loadRunningBundleIDs_();
    appsLoaded_ = apps_.get().has_value();
    refresh();
    if (!appsLoaded_) {
        fetchApps();
    }
}

void UninstallPage::fetchApps() {
    watchFuture(this, loadApps_(), [this](const QFuture<AppList>& run) {
        // result needs at least one result to hand out, so a cancelled or empty run leaves the
        // list as it is.
        if (run.isCanceled() || run.resultCount() == 0) {
            return;
        }
        apps_.set(run.result());
    });
}

void UninstallPage::reloadRunning() {
    runningBundleIDs_ = loadRunningBundleIDs_();
    refresh();
}

void UninstallPage::appsChanged() {
    const bool loaded = apps_.get().has_value();
    // Only the step from loaded to absent starts a new fetch. A call that finds the list absent as
    // before starts none, so a fetch already under way is not doubled.
    const bool cleared = appsLoaded_ && !loaded;
    appsLoaded_ = loaded;
    refresh();
    if (cleared) {
        fetchApps();
    }
}

void UninstallPage::choose(const InstalledApp& app) {
    chosen_ = app;
    runningBundleIDs_ = loadRunningBundleIDs_();
    // The old app's files go before the refresh, so they do not appear under the new name. Until
    // the answer arrives the selection is empty, and that keeps the move button disabled.
    candidates_.clear();
    excluded_.clear();
    refresh();
    const std::string path = app.url.string();
    watchFuture(this, loadCandidates_(app), [this, path](const QFuture<CandidateList>& run) {
        // Another app chosen meanwhile, or none: the answer is stale.
        if (!chosen_ || chosen_->url.string() != path || run.isCanceled() || run.resultCount() == 0) {
            return;
        }
        candidates_ = run.result();
        excluded_.clear();
        // excluded_ holds the ids that are not ticked. It starts with the files not preselected,
        // and everything absent from it counts as selected.
        for (const auto& candidate : candidates_) {
            if (!candidate.preselected) {
                excluded_.insert(candidate.id);
            }
        }
        refresh();
    });
}

void UninstallPage::toggle(const std::string& candidateID) {
    // erase returns how many ids it removed. 0 means the file was ticked, so its id is added;
    // otherwise the erase itself has ticked it again.
    if (!excluded_.erase(candidateID)) {
        excluded_.insert(candidateID);
    }
    refresh();
}

void UninstallPage::setQuery(const QString& query) {
    query_ = query;
    // setText sends textChanged, which calls this method again. By then the texts agree, so the
    // second call goes straight to refresh and the loop ends.
    if (search_->text() != query) {
        search_->setText(query);
    }
    refresh();
}

// Keeps the order of candidates_. The button's count and size, the confirmation and the uninstall
// itself all take their files from here, so they follow the same rule.
CandidateList UninstallPage::selected() const {
    CandidateList list;
    for (const auto& candidate : candidates_) {
        if (!excluded_.contains(candidate.id)) {
            list.push_back(candidate);
        }
    }
    return list;
}

std::int64_t UninstallPage::selectedBytes() const {
    std::int64_t sum = 0;
    for (const auto& candidate : selected()) {
        sum += candidate.bytes;
    }
    return sum;
}

bool UninstallPage::chosenIsRunning() const {
    return chosen_ && runningBundleIDs_.contains(chosen_->bundleID);
}

void UninstallPage::requestUninstall() {
    // At most one confirmation stays open, since an earlier one may name another app.
    if (confirmation_) {
        confirmation_->close();
    }
    const std::optional<QString> name =
        chosen_ ? std::optional<QString>(QString::fromStdString(chosen_->name)) : std::nullopt;
    const bool forGood = chosen_ && chosen_->removedForGood;
    confirmation_ =
        openToolConfirmation(this, confirmTitle(name, selected().size(), forGood),
                             confirmMessage(forGood, removesAutostartEntry(selected())),
                             forGood ? text("Uninstall") : text("Move to Trash"), [this] { uninstall(); });
}

void UninstallPage::uninstall() {
    // Runs from the confirmation's callback, some time after the button was pressed, so the choice
    // is tested again.
    if (!chosen_) {
        return;
    }
    // Copies, because the answer comes later: chosen_ may then be another app, and
    // removeUninstalled resets it while still using `app`.
    const InstalledApp app = *chosen_;
    const CandidateList items = selected();
    // Cleared and redrawn before the new attempt, so that an old failure does not stand beside it.
    failure_.reset();
    refresh();
    watchFuture(this, onUninstall_(app, items), [this, app](const QFuture<bool>& run) {
        // A cancelled run, one without a result and a result of false all count as failures;
        // result is asked only after the first two are ruled out.
        const bool moved = !run.isCanceled() && run.resultCount() > 0 && run.result();
        if (moved) {
            removeUninstalled(app);
        } else {
            failure_ = failureText(uninstallFailure_ ? uninstallFailure_() : std::nullopt);
            refresh();
        }
    });
}

void UninstallPage::removeUninstalled(const InstalledApp& app) {
    // The app's row and the detail header leave through their dissolves.
    QPixmap rowSnapshot;
    int rowIndex = -1;
    // The keyboard goes on at the row that takes the app's place (the one above at the end of the list).
    const std::vector<QWidget*> shownBefore = visibleAppRows();
    // Everything needed from the old rows and header, their places and pictures, is gathered
    // before apps_.set and refresh, which may hide and delete them.
    auto row = appRows_.find(app.url.string());
    const auto shownAt = row == appRows_.end()
                             ? shownBefore.end()
                             : std::find(shownBefore.begin(), shownBefore.end(), row->second);
    // An index carries over the rebuild where a widget would not. When row 1 of 4 goes, the new
    // row 1 is the one that followed it; when row 3, the last, goes, min(3, 2) below gives the one
    // above. A row that is not shown gives the number of rows, which also ends at the last.
    const std::size_t nextIndex = static_cast<std::size_t>(shownAt - shownBefore.begin());
    if (row != appRows_.end() && row->second->isVisible()) {
        rowSnapshot = row->second->grab();
        rowIndex = appListLayout_->indexOf(row->second);
    }
    QPixmap headerSnapshot;
    QRect headerPlace;
    QWidget* detailHost = detailLayout_->parentWidget();
    if (detailHeader_ != nullptr && detailHeader_->isVisible()) {
        headerSnapshot = detailHeader_->grab();
        headerPlace = QRect(detailHeader_->mapTo(detailHost, QPoint(0, 0)), detailHeader_->size());
    }
    // If the list was cleared meanwhile, there is nothing to take the app out of, and it stays
    // cleared.
    if (auto list = apps_.get()) {
        std::erase_if(*list, [&](const InstalledApp& other) { return other.url == app.url; });
        apps_.set(list);
    }
    chosen_.reset();
    candidates_.clear();
    refresh();
    const std::vector<QWidget*> shownAfter = visibleAppRows();
    if (!shownAfter.empty()) {
        rowKeys_->setCurrent(shownAfter[std::min(nextIndex, shownAfter.size() - 1)]);
    }
    // With no row left to take the focus, as after the last match of a search, it goes to the
    // search field.
    if (!rowKeys_->focusCurrent()) {
        search_->setFocus(Qt::OtherFocusReason);
    }
    const Timing timing = Timing::easeIn(0.6);
    // Played last, after the refresh: the snapshot goes into the rebuilt layout at the index where
    // the row stood.
    if (rowIndex >= 0) {
        LeavingRow::leave(appListLayout_, rowIndex, rowSnapshot, 4, sectionHex(AppSection::uninstaller),
                          timing);
    }
    if (!headerSnapshot.isNull()) {
        LeavingRow::leaveOver(detailHost, headerPlace, headerSnapshot, 6, sectionHex(AppSection::uninstaller),
                              timing);
    }
}

std::vector<QWidget*> UninstallPage::visibleAppRows() const {
    std::vector<QWidget*> rows;
    for (const auto& path : appRowOrder_) {
        QWidget* row = appRows_.at(path);
        // Rows the search filters out are hidden one by one. isVisible would also drop the others
        // whenever the page itself is not on screen.
        if (!row->isHidden()) {
            rows.push_back(row);
        }
    }
    return rows;
}

bool UninstallPage::showsProgress() const {
    return listStack_->currentIndex() == 0;
}

bool UninstallPage::rebuildAppRows() {
    const AppList own = ownApps(apps_.get());
    // Any difference in the own apps, a changed size included, rebuilds all rows. The search is
    // not part of the comparison: refresh only hides and shows rows for it.
    if (rowsBuiltFrom_ && *rowsBuiltFrom_ == own) {
        return false;
    }
    rowsBuiltFrom_ = own;
    // A keyboard user on a row that goes stays in the list.
    const bool hadFocus = std::any_of(appRows_.begin(), appRows_.end(),
                                      [](const auto& entry) { return entry.second->hasFocus(); });
    // Kept in a field because the new rows can take the focus only after refresh has set which are
    // shown and which is current. The "or" keeps a request that is still waiting.
    refocusRows_ = refocusRows_ || hadFocus;
    for (auto& [path, row] : appRows_) {
        // Deleted later because this can run from within a click on one of these rows; hidden at
        // once so that old and new rows do not show together.
        row->hide();
        row->deleteLater();
    }
    appRows_.clear();
    appRowOrder_.clear();
    int index = 0;
    std::vector<QWidget*> rows;
    for (const auto& app : own) {
        // The callbacks hold a copy of the app, so they do not depend on `own`, which ends with
        // this method.
        auto* row = new AppRow(app, [this, app] { choose(app); });
        makeRowAccessible(
            row, [this, app] { return appRowText(app); }, [this, app] { choose(app); });
        appListLayout_->insertWidget(index++, row);
        appRows_[app.url.string()] = row;
        appRowOrder_.push_back(app.url.string());
        rows.push_back(row);
    }
    rowKeys_->setRows(std::move(rows));
    return true;
}

AccessibleRow UninstallPage::appRowText(const InstalledApp& app) const {
    AccessibleRow row;
    row.kind = AccessibleRow::Kind::item;
    row.name = QString::fromStdString(app.name);
    // Worked out each time the text is asked for, so it follows the present choice and not that of
    // the time the row was made.
    const bool chosen = chosen_ && chosen_->url == app.url;
    row.state = chosen ? CheckBox::State::on : CheckBox::State::off;
    QStringList parts;
    if (runningBundleIDs_.contains(app.bundleID)) {
        parts << text("Running");
    }
    parts << formatBytes(app.bytes);
    // The chosen app's files, once they are known.
    if (chosen && candidates_.size() > 1) {
        // The first candidate is the app itself, so 5 candidates are read out as 4 related files.
        parts << tr("%n related files", "Uninstaller app row, read aloud: the app's leftovers",
                    static_cast<int>(candidates_.size() - 1));
    }
    row.description = parts.join(QStringLiteral(", "));
    return row;
}

void UninstallPage::chainTabOrder() {
    // Qt's default order follows creation, which would put rebuilt rows behind the move button.
    // The chain runs from the search field over the apps and the files' check boxes to the button,
    // and has to be linked front to back, pair by pair.
    std::vector<QWidget*> chain{search_};
    for (const auto& path : appRowOrder_) {
        chain.push_back(appRows_.at(path));
    }
    for (CandidateRow* row : candidateRows_) {
        chain.push_back(row->checkBox());
    }
    chain.push_back(moveButton_);
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
        QWidget::setTabOrder(chain[i], chain[i + 1]);
    }
}

bool UninstallPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == search_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad modifier is let through because the keypad's Enter and arrows carry it. With
        // Shift, Control or another modifier the key stays with the search field.
        const bool plain = !(key->modifiers() & ~Qt::KeypadModifier);
        if (plain && key->key() == Qt::Key_Down) {
            // The key is used up even when no row can take the focus.
            rowKeys_->focusCurrent();
            return true;
        }
        if (plain && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            // Choosing depends on a row having taken the focus, so Return over an empty result
            // does nothing.
            if (rowKeys_->focusCurrent()) {
                static_cast<AppRow*>(rowKeys_->current())->choose();
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool UninstallPage::rebuildDetail() {
    // The key leaves out excluded_ on purpose: a tick updates the boxes in place and so keeps the
    // scroll position and the focus, while new files or another app rebuild the detail.
    const std::pair<std::string, CandidateList> key{chosen_ ? chosen_->url.string() : std::string(),
                                                    candidates_};
    const OptionalInstalledApps apps = apps_.get();
    const bool nothingInstalled = apps && ownApps(apps).empty();
    const bool sameKey = detailBuilt_ && detailKey_ && *detailKey_ == key &&
                         (chosen_.has_value() == !key.first.empty()) &&
                         nothingInstalled == detailNothingInstalled_;
    if (sameKey) {
        for (CandidateRow* row : candidateRows_) {
            row->checkBox()->setState(excluded_.contains(row->candidate().id) ? CheckBox::State::off
                                                                              : CheckBox::State::on);
        }
        return false;
    }
    detailBuilt_ = true;
    detailKey_ = key;
    detailNothingInstalled_ = nothingInstalled;
    if (detail_) {
        detail_->hide();
        detail_->deleteLater();
    }
    // These point into the detail that is about to go; the branches without an app leave them
    // empty, and removeUninstalled tests the header for null.
    candidateRows_.clear();
    detailHeader_ = nullptr;
    if (!chosen_ && nothingInstalled) {
        // No app of the user's is left to choose (the last one was uninstalled, or there never was one).
        detail_ = new SectionEmptyState("checkmark.seal.fill", 0x5BDB75,
                                        text("No apps installed by you on this computer."), false);
        detail_->setContentsMargins(28, 0, 28, 0);
        detailLayout_->addWidget(detail_);
        return true;
    }
    if (!chosen_) {
        detail_ = new SectionEmptyState("cursorarrow.click.2", sectionHex(AppSection::uninstaller),
                                        text("Choose an app to see everything it keeps on your Mac."), false);
        // The page's own side margins (its bar's), so that the wrapped hint keeps clear of the window's edge.
        detail_->setContentsMargins(28, 0, 28, 0);
        detailLayout_->addWidget(detail_);
        return true;
    }
    detail_ = new QWidget;
    auto* column = new QVBoxLayout(detail_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    detailHeader_ = new QWidget;
    auto* header = new QHBoxLayout(detailHeader_);
    header->setContentsMargins(20, 14, 20, 14);
    header->setSpacing(14);
    header->addWidget(appIcon(*chosen_, 44), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(new ElidedLabel(QString::fromStdString(chosen_->name), systemFont(17, QFont::DemiBold),
                                     Theme::text()));
    texts->addWidget(styledLabel(lastUsedText(chosen_->lastUsed), systemFont(12), Theme::textTertiary()));
    header->addLayout(texts, 1);
    column->addWidget(detailHeader_);

    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(10, 0, 10, 0);
    rows->setSpacing(0);
    std::int64_t largest = 0;
    for (const auto& candidate : candidates_) {
        largest = std::max(largest, candidate.bytes);
    }
    for (std::size_t index = 0; index < candidates_.size(); ++index) {
        const auto& candidate = candidates_[index];
        // The first candidate is taken to be the app's own bundle, the same order the counts in
        // the button and the confirmation build on.
        const bool bundle = index == 0;
        // Copied for the callback, because candidates_ may be replaced while the row still exists.
        const std::string id = candidate.id;
        // A file found in a folder a variable moved says which one, as in the sections' lists.
        const QString tag = candidate.movedBy ? movedFolderText(*candidate.movedBy)
                            : bundle          ? text("App", "Row tag: the application bundle itself")
                                              : text("Leftover", "Row tag: a file the app left behind");
        auto* candidateRow = new CandidateRow(candidate, !excluded_.contains(id), largest,
                                              hexColor(sectionHex(AppSection::uninstaller)), tag, bundle,
                                              [this, id] { toggle(id); });
        rows->addWidget(candidateRow);
        candidateRows_.push_back(candidateRow);
    }
    rows->addStretch(1);
    column->addWidget(makeToolScrollArea(list), 1);
    detailLayout_->addWidget(detail_);
    return true;
}

// The order below matters: rows are built before they are shown or marked, the focus moves only to
// rows whose visibility is settled, and the Tab chain is linked after both rows and detail stand.
void UninstallPage::refresh() {
    const OptionalInstalledApps apps = apps_.get();
    const AppList own = ownApps(apps);
    const AppList shown = shownApps(own, query_);
    if (apps) {
        std::int64_t total = 0;
        // The total covers all own apps, while the headline counts those the search shows: with 3
        // of 12 matching, it says 3 apps beside the size of all 12.
        for (const auto& app : own) {
            total += app.bytes;
        }
        scaffold_->setHeadline(headline(shown.size()), static_cast<double>(shown.size()));
        scaffold_->setDetail(summary(total));
    } else {
        scaffold_->setHeadline(std::nullopt, 0);
        scaffold_->setDetail(std::nullopt);
    }
    scaffold_->setScanning(!apps);
    scaffold_->setBurst(static_cast<int>(burst_()));

    listStack_->setCurrentIndex(apps ? 1 : 0);
    bool rebuilt = rebuildAppRows();
    std::set<std::string> shownPaths;
    for (const auto& app : shown) {
        shownPaths.insert(app.url.string());
    }
    for (const auto& app : own) {
        // at would throw for an app without a row; rebuildAppRows has just made sure that each own
        // app has one.
        auto* row = static_cast<AppRow*>(appRows_.at(app.url.string()));
        row->setVisible(shownPaths.contains(app.url.string()));
        row->setChosen(chosen_ && chosen_->url == app.url);
        row->setRunning(runningBundleIDs_.contains(app.bundleID));
    }
    // Tab comes back to the chosen app.
    const auto chosenRow = chosen_ ? appRows_.find(chosen_->url.string()) : appRows_.end();
    // Without a chosen row the current one is kept, so moving through the list with the keyboard
    // survives a refresh.
    rowKeys_->setCurrent(chosenRow != appRows_.end() ? chosenRow->second : rowKeys_->current());
    // exchange clears the request as it reads it, so the focus moves once and later refreshes
    // leave it alone.
    if (std::exchange(refocusRows_, false) && !rowKeys_->focusCurrent()) {
        search_->setFocus(Qt::OtherFocusReason);
    }
    // rebuildDetail stands first because || would skip it when the rows had already been rebuilt.
    rebuilt = rebuildDetail() || rebuilt;
    if (rebuilt) {
        chainTabOrder();
    }

    const bool working = isWorking_();
    barNote_->setText(barNoteText(chosen_, chosenIsRunning(), apps.value_or(AppList{})));
    dots_->setVisible(working);
    const CandidateList picked = selected();
    moveButton_->setText(moveButtonTitle(chosen_.has_value(), picked.size(), selectedBytes(),
                                         chosen_ && chosen_->removedForGood));
    // An empty selection covers two cases: the files are still loading, or the user has unticked
    // them all.
    moveButton_->setEnabled(chosen_ && !chosenIsRunning() && !picked.empty() && !working);
    // The new text may be longer or shorter, so the layout is told to ask for the button's size
    // again.
    moveButton_->updateGeometry();

    failureLine_->setText(failure_.value_or(QString()));
    failureLine_->setVisible(failure_.has_value());
    placeFailureLine();
}

void UninstallPage::placeFailureLine() {
    // Sized first, since the position depends on the height: on a page 600 high, a line of 28 goes
    // to y = 572. Raising it keeps it above the scaffold, which fills the page.
    failureLine_->adjustSize();
    failureLine_->move(0, height() - failureLine_->height());
    failureLine_->raise();
}

void UninstallPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // No layout moves the failure line, so each resize has to put it back at the bottom edge.
    placeFailureLine();
}

} // namespace Spacewren
