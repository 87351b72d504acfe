/*
 * Previews a file in a window-modal dialog, as a picture or as read-only text, and passes whatever
 * fits neither to the desktop to open. Loading runs on a worker pool and yields a plain value
 * holding a `QImage` or a string; the widgets are built from that value once the future is
 * delivered. A replaceable presenter, kept for the whole process, can take over the request before
 * any loading starts.
 */
#include "Spacewren/Design/PreviewDialog.h"

#include "Spacewren/Design/TextStyle.h"
#include "Spacewren/Design/Theme.h"
#include "Spacewren/Desktop/Workspace.h"
#include "Spacewren/Services/WatchFuture.h"
#include "Spacewren/Services/WorkPool.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QMimeDatabase>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QStringDecoder>
#include <QUrl>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace Spacewren {

namespace {

// Built on first use and empty until one is set; an empty function tests false, which selects the
// built-in dialog.
PreviewDialog::Presenter& presenter() {
    static PreviewDialog::Presenter shared;
    return shared;
}

std::optional<QString> readText(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > PreviewDialog::textLimit) {
        return std::nullopt;
    }
    // Judged by the bytes, not the file name: a binary file named like a text file is refused,
    // while types derived from plain text pass.
    if (!QMimeDatabase()
             .mimeTypeForFile(info, QMimeDatabase::MatchContent)
             .inherits(QStringLiteral("text/plain"))) {
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // The file may have grown since its size was checked, so one byte beyond the limit is
    // requested: getting it proves the file too long without reading the rest.
    const QByteArray bytes = file.read(PreviewDialog::textLimit + 1);
    if (bytes.size() > PreviewDialog::textLimit || bytes.contains('\0')) {
        return std::nullopt;
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

} // namespace

// Images are tried first, so a file readable both ways becomes a picture. If decoding fails after
// `canRead()`, the text check still gets its turn.
PreviewDialog::Content PreviewDialog::load(const QString& path) {
    Content content;
    QImageReader reader(path);
    reader.setAutoTransform(true);
    if (QFileInfo(path).isFile() && reader.canRead()) {
        QSize size = reader.size();
        // Only shrinks, keeping proportions: with a limit of, say, 1000 × 800, a 4000 × 2000 image
        // decodes at 1000 × 500. An image whose size the reader can't tell is decoded unscaled.
        if (size.isValid() &&
            (size.width() > maximumImageSize.width() || size.height() > maximumImageSize.height())) {
            // Decoding at the shown size keeps a huge photo from being held whole in memory.
            reader.setScaledSize(size.scaled(maximumImageSize, Qt::KeepAspectRatio));
        }
        QImage image = reader.read();
        if (!image.isNull()) {
            content.kind = Content::Kind::image;
            content.image = std::move(image);
            return content;
        }
    }
    if (auto text = readText(path)) {
        content.kind = Content::Kind::text;
        content.text = std::move(*text);
    }
    return content;
}

PreviewDialog::PreviewDialog(const QString& path, Content content, QWidget* parent)
    : QDialog(parent), content_(std::move(content)) {
    setWindowTitle(QFileInfo(path).fileName());
    setAttribute(Qt::WA_DeleteOnClose, true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->setSpacing(12);
    // Any kind but image lands in the text branch, so `present` deals with the application kind
    // before constructing a dialog.
    if (content_.kind == Content::Kind::image) {
        auto* picture = new QLabel;
        picture->setAlignment(Qt::AlignCenter);
        picture->setPixmap(QPixmap::fromImage(content_.image));
        layout->addWidget(picture, 1);
    } else {
        auto* text = new QPlainTextEdit(content_.text);
        text->setReadOnly(true);
        text->setFont(monospacedSystemFont(12));
        text->setLineWrapMode(QPlainTextEdit::NoWrap);
        text->setMinimumSize(640, 420);
        layout->addWidget(text, 1);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void PreviewDialog::present(const QString& path, QWidget* parent, std::function<void()> onClosed) {
    if (presenter()) {
        presenter()(path, parent, std::move(onClosed));
        return;
    }
    QPointer<QWidget> host = parent;
    watchFuture(parent,
                QtConcurrent::run(&taskPool(), inBackground([path] { return PreviewDialog::load(path); })),
                [path, host, onClosed = std::move(onClosed)](const QFuture<Content>& loaded) {
                    // A future that ended without a result counts as empty content, as `result()`
                    // needs one to return.
                    const Content content = loaded.resultCount() > 0 ? loaded.result() : Content{};
                    if (content.kind == Content::Kind::application) {
                        Workspace::shared().openURL(QUrl::fromLocalFile(path));
                        if (onClosed) {
                            onClosed();
                        }
                        return;
                    }
                    auto* dialog = new PreviewDialog(path, content, host);
                    dialog->setWindowModality(Qt::WindowModal);
                    // `open()` returns at once, so `onClosed` has to wait for `finished`. With
                    // `host` as context, the callback is dropped if that widget is destroyed
                    // first.
                    QObject::connect(dialog, &QDialog::finished, host, [onClosed] {
                        if (onClosed) {
                            onClosed();
                        }
                    });
                    dialog->open();
                });
}

// Passing an empty function brings the built-in dialog back.
void PreviewDialog::setPresenter(Presenter replacement) {
    presenter() = std::move(replacement);
}

} // namespace Spacewren
