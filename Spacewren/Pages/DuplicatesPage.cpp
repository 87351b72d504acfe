/*
 * Shows the state of a duplicate search as one of four contents inside a fixed frame of scaffold
 * and bottom bar. Changes of the result or of the searching flag go through queueRebuild to
 * rebuildContent, which picks the content, replaces the widget if needed and ends in refresh. A
 * change of selection skips that path: it updates the cards already built and then calls refresh,
 * which sets the headline, detail and buttons from the search and the model. Cards send their
 * clicks back to the search, so what they show comes round again through its signals.
 */
#include "Spacewren/Pages/DuplicatesPage.h"

#include "Spacewren/Design/ActionFocus.h"
#include "Spacewren/Design/PageBar.h"
#include "Spacewren/Design/PixelDots.h"
#include "Spacewren/Design/PixelGlyph.h"
#include "Spacewren/Design/SectionEmptyState.h"
#include "Spacewren/Design/SectionScaffold.h"
#include "Spacewren/Design/TextStyle.h"
#include "Spacewren/Design/Theme.h"
#include "Spacewren/Design/ThemedButton.h"
#include "Spacewren/Model/AppModel.h"
#include "Spacewren/Pages/DuplicateCard.h"
#include "Spacewren/Pages/LazyColumn.h"
#include "Spacewren/Pages/PageFormat.h"
#include "Spacewren/Services/AppSection.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace Spacewren {

using Wrenbase::DuplicateFile;
using Wrenbase::DuplicateGroup;

DuplicatesPage::DuplicatesPage(AppModel& model, DuplicateSearch& search, QWidget* parent)
    : QWidget(parent), model_(model), search_(search) {
    // The host keeps its place in the scaffold for the life of the page; rebuildContent only swaps
    // the one widget in its layout, so the layout has to exist before the first rebuild.
    contentHost_ = new QWidget;
    auto* hostLayout = new QVBoxLayout(contentHost_);
    hostLayout->setContentsMargins(0, 0, 0, 0);

    bar_ = new PageBar(tr("Copies are compared byte for byte. Hard links and APFS clones aren't "
                          "counted: removing them frees nothing."),
                       hexColor(sectionHex(AppSection::duplicates)));
    auto* searchAgain = new QuietButton(tr("Search again"));
    searchAgain->setFont(systemFont(13, QFont::Medium));
    connect(searchAgain, &QAbstractButton::clicked, this, [this] { search_.start(model_.engine()); });
    searchAgain_ = searchAgain;
    bar_->addButtonBeforeDots(searchAgain);
    dots_ = bar_->dots();
    // Created without text because the text holds the number of chosen copies, which refresh fills
    // in.
    auto* move = new AccentButton(QString(), sectionHex(AppSection::duplicates));
    connect(move, &QAbstractButton::clicked, this, [this] { search_.trashSelectedCopies(model_); });
    move_ = move;
    bar_->addButton(move);

    scaffold_ = new SectionScaffold(AppSection::duplicates, std::nullopt, 0, std::nullopt, false,
                                    int(model_.cleanTick()), contentHost_, bar_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold_);

    connect(&search_, &DuplicateSearch::groupsChanged, this, [this] { queueRebuild(); });
    connect(&search_, &DuplicateSearch::isSearchingChanged, this, [this] { queueRebuild(); });
    // A click changes only the choice: the cards follow it in place.
    connect(&search_, &DuplicateSearch::selectionChanged, this, [this] {
        // Only cards that exist need the new choice. One built later reads the selection at that
        // moment, in the builder given to the list.
        if (list_) {
            for (DuplicateCard* card : cards()) {
                card->setSelection(search_.selection());
            }
        }
        refresh();
    });
    connect(&model_, &AppModel::isWorkingChanged, this, [this] { refresh(); });
    connect(&model_, &AppModel::cleanTickChanged, this, [this] { refresh(); });
    // Called directly rather than queued, so the page has content as soon as it is constructed. It
    // must come last, since refresh uses the scaffold, both buttons and the dots.
    rebuildContent();
}

DuplicatesPage::~DuplicatesPage() = default;

std::vector<DuplicateCard*> DuplicatesPage::cards() const {
    std::vector<DuplicateCard*> found;
    if (list_) {
        for (int i = 0; i < list_->builtCount(); ++i) {
            // The cast is unchecked and relies on the builder in rebuildContent, which makes
            // nothing but DuplicateCard.
            found.push_back(static_cast<DuplicateCard*>(list_->item(i)));
        }
    }
    return found;
}

void DuplicatesPage::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A search is cancelled as soon as the page is hidden, not only when the page is destroyed.
    search_.cancel();
}

void DuplicatesPage::queueRebuild() {
    // Several signals in one turn of the event loop lead to one rebuild; the flag is cleared when
    // it runs. The delay also lets a click handler return first: "Find duplicates" sits in the
    // content that a rebuild deletes, so rebuilding at once could destroy the button during its
    // own click.
    if (!rebuildQueued_) {
        rebuildQueued_ = true;
        QTimer::singleShot(0, this, [this] { rebuildContent(); });
    }
}

void DuplicatesPage::rebuildContent() {
    rebuildQueued_ = false;
    Content next = Content::introduction;
    // A result takes precedence over the searching flag: while groups() holds a value the page
    // shows cards or "none found", even if a search is running.
    if (!search_.groups()) {
        next = search_.isSearching() ? Content::comparing : Content::introduction;
    } else {
        next = search_.groups()->empty() ? Content::noneFound : Content::cards;
    }
    // The same sets keep their cards; only a new result or state builds anew.
    const bool sameCards =
        built_ && next == Content::cards && content_ == Content::cards && shownGroups_ == *search_.groups();
    // The three contents other than cards are kept whenever the state repeats, while cards are
    // kept only for equal sets. built_ forces the first build, because content_ already starts as
    // introduction.
    if (!sameCards && !(built_ && next == content_ && next != Content::cards)) {
        // The keyboard on a card that goes (the copies just moved) stays in the page rather than nowhere,
        // once the new content is shown: its showing is queued.
        if (contentWidget_ != nullptr && contentWidget_->isAncestorOf(window()->focusWidget())) {
            // Focus is tested again when the timer fires, because something in the page may have
            // taken it by then.
            QTimer::singleShot(0, this, [this] {
                if (!holdsFocus(this)) {
                    focusIntoPage(this);
                }
            });
        }
        // The old content goes before shownGroups_ is replaced below, since the old list's builder
        // reads that vector by index. The pointers into the content are cleared with it, so the
        // accessors return null instead of a deleted widget.
        delete contentWidget_;
        contentWidget_ = nullptr;
        list_ = nullptr;
        moreNote_ = nullptr;
        find_ = nullptr;
        QWidget* widget = nullptr;
        switch (next) {
        case Content::comparing:
            widget = new SectionEmptyState("doc.on.doc.fill", sectionHex(AppSection::duplicates),
                                           tr("Comparing files…"), true);
            break;
        case Content::introduction: {
            widget = new QWidget;
            auto* column = new QVBoxLayout(widget);
            column->setSpacing(16);
            column->addStretch(1);
            column->addWidget(
                mutedGlyph("doc.on.doc.fill", sectionHex(AppSection::duplicates), 13, 3, 1.2, false), 0,
                Qt::AlignHCenter);
            QLabel* text = styledLabel(tr("Spacewren compares files of 1 MB or more by content, not by name. "
                                          "Project folders and app libraries are left out."),
                                       systemFont(14), Theme::textTertiary());
            text->setWordWrap(true);
            text->setAlignment(Qt::AlignHCenter);
            text->setFixedWidth(420);
            // Laid out centred, the label gets no height for its width from the layout: it asks itself.
            text->setFixedHeight(text->heightForWidth(420));
            column->addWidget(text, 0, Qt::AlignHCenter);
            auto* find = new AccentButton(tr("Find duplicates"), sectionHex(AppSection::duplicates));
            connect(find, &QAbstractButton::clicked, this, [this] { search_.start(model_.engine()); });
            find_ = find;
            column->addWidget(find, 0, Qt::AlignHCenter);
            column->addStretch(1);
            break;
        }
        case Content::noneFound:
            widget = new SectionEmptyState("checkmark.seal.fill", 0x5BDB75,
                                           tr("No duplicate files of 1 MB or more."), false);
            break;
        case Content::cards: {
            // The page keeps its own copy because cards may be built long after this point, and it
            // is also what the next rebuild compares against.
            shownGroups_ = *search_.groups();
            const std::size_t n = shownGroups_.size();
            QWidget* footer = nullptr;
            // With 203 sets, 200 become cards and the note sums up the bytes of indexes 200 to 202
            // as "3 more sets". With exactly 200 there is no note.
            if (n > cardLimit) {
                std::int64_t rest = 0;
                for (std::size_t i = cardLimit; i < n; ++i) {
                    rest += shownGroups_[i].reclaimableBytes();
                }
                moreNote_ = styledLabel(tr("%n more sets · %1",
                                           "Plural variants by set count; second placeholder is a byte size",
                                           int(n - cardLimit))
                                            .arg(bytesText(rest)),
                                        systemFont(12), Theme::textTertiary());
                moreNote_->setContentsMargins(10, 0, 10, 0);
                footer = moreNote_;
            }
            list_ = new LazyColumn(
                int(std::min(n, cardLimit)),
                [this](int index) {
                    const DuplicateGroup& group = shownGroups_[std::size_t(index)];
                    return new DuplicateCard(
                        group, search_.selection(),
                        [this, files = group.files](const DuplicateFile& file) {
                            search_.toggleCopy(file, files);
                        },
                        [this](const DuplicateFile& file) {
                            // Keeping a path also takes it out of the selection, so that a copy
                            // marked to be kept doesn't stay chosen for the Trash.
                            model_.keepPath(file.url.string());
                            search_.deselectCopy(file.url);
                        });
                },
                QMargins(24, 12, 24, 12), 10, nullptr, footer);
            widget = list_;
            break;
        }
        }
        contentHost_->layout()->addWidget(widget);
        contentWidget_ = widget;
    }
    // content_ is updated only here, after the comparisons above have used the previous state.
    // refresh runs even when the widget was kept, because the searching flag may have changed.
    content_ = next;
    built_ = true;
    refresh();
}

void DuplicatesPage::refresh() {
    const auto& groups = search_.groups();
    const bool searching = search_.isSearching();
    const bool working = model_.isWorking();
    std::optional<QString> headline;
    // A finished result keeps its figure during a new search; "Measuring…" appears only while
    // there is none. With neither, the headline is absent.
    if (groups) {
        headline = bytesText(search_.reclaimableBytes());
    } else if (searching) {
        headline = tr("Measuring…");
    }
    scaffold_->setHeadline(headline, double(search_.reclaimableBytes()));
    std::optional<QString> detail;
    if (groups && !groups->empty()) {
        // The count covers every set found, including those past the card limit.
        detail = tr("%n sets of copies · %1 selected",
                    "Plural variants by set count; second placeholder is a byte size", int(groups->size()))
                     .arg(bytesText(search_.selectedBytes()));
    }
    scaffold_->setDetail(detail);
    scaffold_->setScanning(searching);
    scaffold_->setBurst(int(model_.cleanTick()));

    // Before there is a result, the button in the introduction starts the search, so this one
    // stays hidden.
    searchAgain_->setVisible(groups.has_value());
    searchAgain_->setEnabled(!searching && !working);
    dots_->setVisible(working);
    const int count = int(search_.selection().size());
    move_->setText(tr("Move %n copies to Trash", "Plural variants by copy count", count));
    // Moving needs at least one chosen copy and neither work nor a search in progress.
    move_->setEnabled(count > 0 && !working && !searching);
    // The text changes length with the count, so the layout is told to ask for the button's size
    // again.
    move_->updateGeometry();
}

} // namespace Spacewren
