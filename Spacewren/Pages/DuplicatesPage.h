#pragma once

#include "Wrenbase/Rules/DuplicateGroup.h"

#include <QWidget>

#include <vector>

class QAbstractButton;
class QLabel;

namespace Spacewren {

class AppModel;
class DuplicateCard;
class DuplicateSearch;
class LazyColumn;
class PageBar;
class SectionScaffold;

// Finds sets of identical files on request, shows each set as a card and moves the chosen copies to the
// Trash. Everything it shows comes from the duplicate search it is given; it only starts, cancels and shows.
class DuplicatesPage : public QWidget {
    Q_OBJECT

  public:
    // Cards shown at most; the rest is summed up in one note.
    static constexpr std::size_t cardLimit = 200;

    enum class Content { introduction, comparing, noneFound, cards };

    DuplicatesPage(AppModel& model, DuplicateSearch& search, QWidget* parent = nullptr);
    ~DuplicatesPage() override;

    Content content() const { return content_; }
    SectionScaffold* scaffold() const { return scaffold_; }
    // Absent unless sets are shown.
    LazyColumn* list() const { return list_; }
    // The cards built so far, in order.
    std::vector<DuplicateCard*> cards() const;
    // The note under the cards; absent with 200 sets or fewer.
    QLabel* moreNote() const { return moreNote_; }
    QAbstractButton* findButton() const { return find_; }
    QAbstractButton* searchAgainButton() const { return searchAgain_; }
    QAbstractButton* moveButton() const { return move_; }
    QWidget* workingDots() const { return dots_; }
    PageBar* bar() const { return bar_; }

  protected:
    void hideEvent(QHideEvent* event) override;

  private:
    void queueRebuild();
    void rebuildContent();
    void refresh();

    AppModel& model_;
    DuplicateSearch& search_;
    Content content_ = Content::introduction;
    bool built_ = false;
    bool rebuildQueued_ = false;
    SectionScaffold* scaffold_ = nullptr;
    QWidget* contentHost_ = nullptr;
    QWidget* contentWidget_ = nullptr;
    LazyColumn* list_ = nullptr;
    QLabel* moreNote_ = nullptr;
    QAbstractButton* find_ = nullptr;
    PageBar* bar_ = nullptr;
    QAbstractButton* searchAgain_ = nullptr;
    QAbstractButton* move_ = nullptr;
    QWidget* dots_ = nullptr;
    // The sets the cards were built from.
    std::vector<Wrenbase::DuplicateGroup> shownGroups_;
};

} // namespace Spacewren
