#pragma once

#include <QDialog>
#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>

namespace Spacewren {

// The stand-in for the platform's quick preview of a file: a dialog that shows an image or a small text file
// as it is; anything else is handed to its default application instead.
class PreviewDialog : public QDialog {
    Q_OBJECT

  public:
    // What a file is shown as.
    struct Content {
        enum class Kind { image, text, application };
        Kind kind = Kind::application;
        QImage image; // already scaled to fit `maximumImageSize`
        QString text;
    };

    // Text files up to this size are shown in the dialog.
    static constexpr std::int64_t textLimit = 512 * 1024;
    // Images are scaled down to fit this box.
    static constexpr QSize maximumImageSize{1100, 760};

    // Reads what the dialog would show of `path`; blocking, so callers run it off the main thread.
    static Content load(const QString& path);

    PreviewDialog(const QString& path, Content content, QWidget* parent = nullptr);

    const Content& content() const { return content_; }

    // Shows the preview of `path` over `parent`: the file is read in the thread pool, then the dialog opens
    // (or the default application does), and `onClosed` runs once the preview is over. Nothing runs once
    // `parent` is gone.
    static void present(const QString& path, QWidget* parent, std::function<void()> onClosed);

    // Replaces how `present` shows a preview (tests); an empty function restores the dialog.
    using Presenter =
        std::function<void(const QString& path, QWidget* parent, std::function<void()> onClosed)>;
    static void setPresenter(Presenter presenter);

  private:
    Content content_;
};

} // namespace Spacewren
