#pragma once

#include "Spacewren/Design/ActionFocus.h"
#include "Spacewren/Design/ClickTracker.h"
#include "Spacewren/Design/RowBackground.h"

#include "Wrenbase/Rules/CloudFile.h"
#include "Wrenbase/Rules/DeviceBackup.h"
#include "Wrenbase/Scan/CleanupCandidate.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QAbstractButton;
class QMessageBox;
class QVBoxLayout;

namespace Spacewren {

class AppModel;
class CheckBox;
class PageBar;
class PageContent;
class SectionScaffold;

// The iCloud and backups page: device backups (to the Trash through the model's removal road), downloaded
// iCloud Drive files (their local copies removed, the files staying in iCloud) and big Messages and Mail
// attachments (shown only). It loads the three lists into the model's caches, side by side, and again
// whenever a scan empties them; nothing is ticked for the user.
class CloudPage : public QWidget, public ActionFocus {
    Q_OBJECT

  public:
    explicit CloudPage(AppModel& model, QWidget* parent = nullptr);
    ~CloudPage() override;

    // What the page shows, in the order it chooses it.
    enum class Content { loading, empty, list };

    // Rows drawn per list; the rest is summed in one note.
    static constexpr std::size_t downloadRowLimit = 60;
    static constexpr std::size_t attachmentRowLimit = 40;

    // How many items lie past `limit` and their summed size; absent when nothing does.
    struct Rest {
        std::int64_t count = 0;
        std::int64_t bytes = 0;
        bool operator==(const Rest&) const = default;
    };
    static std::optional<Rest> restSummary(const std::vector<Wrenbase::CloudFile>& list, std::size_t limit);

    // Texts and parts of rows, as pure functions of their inputs.
    static std::string backupSymbol(const Wrenbase::DeviceBackup& backup);
    static QString backupDetail(const Wrenbase::DeviceBackup& backup);
    // "Mail" for a file in the mail application's download folder under `home`, else "Messages".
    static QString attachmentSource(const std::filesystem::path& file, const std::filesystem::path& home);
    static QString countsText(std::size_t backups, std::size_t downloads, std::size_t attachments);
    static QString moveButtonTitle(const std::vector<Wrenbase::DeviceBackup>& toMove);
    static QString removeButtonTitle(const std::vector<Wrenbase::CloudFile>& toRemove);
    static QString moveDialogTitle(std::size_t count);
    static QString removeDialogTitle(std::int64_t bytes);
    static QString removalNotice(std::int64_t removedBytes, std::int64_t leftAlone);
    // The removal road's candidate for one backup.
    static Wrenbase::CleanupCandidate candidate(const Wrenbase::DeviceBackup& backup);

    // Derived from the model's caches and the page's ticks.
    bool loaded() const;
    std::int64_t totalBytes() const;
    std::vector<Wrenbase::DeviceBackup> backupsToMove() const;
    std::vector<Wrenbase::CloudFile> downloadsToRemove() const;
    Content content() const { return shown_; }

    // The page's operations.
    void load();
    void toggleBackup(const std::string& path);
    void toggleDownload(const std::string& path);
    void askToMove();
    void askToRemoveDownloads();
    void moveBackups();
    void removeDownloads();
    void previewFile(const std::filesystem::path& file);
    void revealFile(const std::filesystem::path& file);

    bool focusAfterAction() override;

    // Page state.
    bool working() const { return working_; }
    int burst() const { return burst_; }
    const std::set<std::string>& selectedBackups() const { return selectedBackups_; }
    const std::set<std::string>& selectedCloud() const { return selectedCloud_; }
    bool confirmBackups() const { return confirmBackups_; }
    const std::optional<QString>& notice() const { return notice_; }
    const std::optional<std::filesystem::path>& preview() const { return preview_; }

    // A row of a backup or a download: check box, icon, title, detail, size; a click anywhere toggles it.
    class SelectableRow : public RowBackground {
      public:
        SelectableRow(std::string path, bool checked, QWidget* icon, const QString& title,
                      const QString& detail, std::int64_t bytes, std::function<void()> onToggle);
        const std::string& path() const { return path_; }
        void setChecked(bool checked);
        CheckBox* checkBox() const { return checkBox_; }
        QString title() const;
        QString detail() const;

      protected:
        void mousePressEvent(QMouseEvent* event) override;
        void mouseReleaseEvent(QMouseEvent* event) override;

      private:
        std::string path_;
        std::function<void()> onToggle_;
        CheckBox* checkBox_;
        QString title_;
        QString detail_;
        ClickTracker clicks_;
    };

    // A row of an attachment: icon, name, source, and buttons that preview it and show it in the folder.
    class AttachmentRow : public RowBackground {
      public:
        AttachmentRow(const Wrenbase::CloudFile& file, const QString& source, std::function<void()> onPreview,
                      std::function<void()> onReveal);
        const std::string& path() const { return path_; }
        QString source() const { return source_; }
        QAbstractButton* previewButton() const { return previewButton_; }
        QAbstractButton* revealButton() const { return revealButton_; }

      private:
        std::string path_;
        QString source_;
        QAbstractButton* previewButton_;
        QAbstractButton* revealButton_;
    };

    // The shown views, for tests and the gallery.
    SectionScaffold* scaffold() const { return scaffold_; }
    PageBar* bar() const { return bar_; }
    QWidget* contentView() const;
    QWidget* accessNotice() const { return accessNotice_; }
    QAbstractButton* moveButton() const { return moveButton_; }
    QAbstractButton* removeButton() const { return removeButton_; }
    const std::vector<SelectableRow*>& backupRows() const { return backupRows_; }
    const std::vector<SelectableRow*>& downloadRows() const { return downloadRows_; }
    const std::vector<AttachmentRow*>& attachmentRows() const { return attachmentRows_; }
    // The section titles of the list, top to bottom.
    QStringList sectionTitles() const;
    // The rest notes' texts, downloads first.
    QStringList restNotes() const;
    // The open confirmation, if any.
    QMessageBox* confirmation() const;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void refresh();
    void refreshButtons();
    void showContent(Content content);
    QWidget* makeSectionList();
    QWidget* makeAccessNotice();
    QWidget* makeBlock(const QString& title, const QString& explanation, QAbstractButton* button,
                       const std::vector<QWidget*>& rows, std::optional<Rest> rest);
    void fetchBackups(std::function<void()> then);
    void present(bool backups);
    std::uint64_t listKey() const;
    // The backup and download rows by their boxes, top to bottom.
    Rows focusRows() const;
    // The first of `rows` ticked in `ticked`; empty for none.
    static std::string firstTicked(const std::vector<SelectableRow*>& rows,
                                   const std::set<std::string>& ticked);

    AppModel& model_;
    bool working_ = false;
    int burst_ = 0;
    std::set<std::string> selectedBackups_;
    std::set<std::string> selectedCloud_;
    bool confirmBackups_ = false;
    bool confirmDownloads_ = false;
    std::optional<QString> notice_;
    std::optional<std::filesystem::path> preview_;
    std::uint64_t previewGeneration_ = 0;

    bool appeared_ = false;
    bool wasLoaded_ = false;
    Content shown_ = Content::loading;
    SectionScaffold* scaffold_ = nullptr;
    PageBar* bar_ = nullptr;
    PageContent* content_ = nullptr;
    QWidget* accessNotice_ = nullptr;
    QAbstractButton* moveButton_ = nullptr;
    QAbstractButton* removeButton_ = nullptr;
    std::vector<SelectableRow*> backupRows_;
    std::vector<SelectableRow*> downloadRows_;
    std::vector<AttachmentRow*> attachmentRows_;
    std::vector<QWidget*> blocks_;
    QPointer<QMessageBox> confirmation_;
};

} // namespace Spacewren
