#pragma once

#include "Wrenbase/Scan/VolumeUsage.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QStackedLayout;

namespace Spacewren {

class ElidedLabel;
class QuietButton;
class Spinner;

// The disk header of the overview: "412 GB of 1 TB used" with the Stop or Rescan button, then either what the
// application is doing (a title and a path elided in the middle) or the free space with the one-line notice.
// It reads no model: the page sets its values.
class HeaderView : public QWidget {
    Q_OBJECT

  public:
    // The busy status line: what runs and where.
    struct Busy {
        QString title;
        QString path;
        bool operator==(const Busy&) const = default;
    };

    HeaderView(Wrenbase::VolumeUsage volume, std::optional<Busy> status, bool isScanning, bool isWorking,
               std::function<void()> onRescan, std::function<void()> onStop, std::optional<QString> notice,
               QWidget* parent = nullptr);

    void setVolume(Wrenbase::VolumeUsage volume);
    // None: idle.
    void setStatus(std::optional<Busy> status);
    void setBusyFlags(bool isScanning, bool isWorking);
    // An empty function: nothing can be stopped.
    void setOnStop(std::function<void()> onStop);
    // Both at once: the button changes at most once.
    void setBusy(bool isScanning, bool isWorking, std::function<void()> onStop);
    void setNotice(std::optional<QString> notice);

    // What the header shows, as text.
    QString headlineText() const;
    QString usedText() const;
    bool showsBusyLine() const;
    QString busyTitle() const;
    QString busyPath() const;      // the abbreviated path
    QString shownBusyPath() const; // as drawn at the current width
    QString availableText() const;
    QString noticeText() const; // empty without a notice
    QString noticeToolTip() const;
    QString shownNotice() const; // up to two lines as drawn, "\n" between them
    // The button: Stop (true) or Rescan, whether it can be pressed, whether its spinner turns, its tooltip.
    bool showsStop() const;
    bool buttonEnabled() const;
    bool buttonSpins() const;
    QString buttonToolTip() const;
    QuietButton* button() const { return button_; }

  private:
    void rebuildButton();
    void refreshStatus();

    struct ButtonLook {
        bool stop = false;
        bool isScanning = false;
        bool isWorking = false;
        bool operator==(const ButtonLook&) const = default;
    };

    Wrenbase::VolumeUsage volume_;
    std::optional<Busy> status_;
    bool isScanning_;
    bool isWorking_;
    std::function<void()> onRescan_;
    std::function<void()> onStop_;
    std::optional<QString> notice_;

    ElidedLabel* prefix_ = nullptr;
    ElidedLabel* used_ = nullptr;
    ElidedLabel* suffix_ = nullptr;
    QWidget* headline_ = nullptr;
    QHBoxLayout* buttonRow_ = nullptr;
    QWidget* buttonBox_ = nullptr;
    QuietButton* button_ = nullptr;
    ButtonLook builtLook_;
    Spinner* spinner_ = nullptr;
    QStackedLayout* lines_ = nullptr;
    QWidget* busyLine_ = nullptr;
    QWidget* idleLine_ = nullptr;
    QLabel* busyTitle_ = nullptr;
    ElidedLabel* busyPath_ = nullptr;
    ElidedLabel* available_ = nullptr;
    class NoticeLabel* notice_label_ = nullptr;
    QPointer<class Transition> noticeFade_;
};

} // namespace Spacewren
