/*
 * Builds the card for one set of identical files and keeps its rows in step with the user's
 * choice. The constructor lays out a header and one row per copy, filling rows_, checkBoxes_,
 * folders_ and labels_ in the order of group_.files, then calls setSelection for the first state.
 * The card stores no selection of its own: a click on a row calls onToggle_, and the marks follow
 * when the owner passes a new set to setSelection. The static helpers turn a group or a file into
 * the texts shown and need no card.
 */
#include "Spacewren/Pages/DuplicateCard.h"

#include "Spacewren/Design/AbbreviatedPath.h"
#include "Spacewren/Design/Card.h"
#include "Spacewren/Design/CheckBox.h"
#include "Spacewren/Design/ClickTracker.h"
#include "Spacewren/Design/ElidedLabel.h"
#include "Spacewren/Design/FileIcon.h"
#include "Spacewren/Design/RowBackground.h"
#include "Spacewren/Design/SizeColumn.h"
#include "Spacewren/Design/TextStyle.h"
#include "Spacewren/Design/Theme.h"
#include "Spacewren/Desktop/Workspace.h"
#include "Spacewren/Pages/PageFormat.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace Spacewren {

using Wrenbase::DuplicateFile;
using Wrenbase::DuplicateGroup;

namespace {

// One copy's line: the whole rectangle toggles, the context menu comes from the card.
class CopyRow : public RowBackground {
  public:
    CopyRow(std::function<void()> onClick, std::function<std::unique_ptr<QMenu>()> menu)
        : RowBackground(8, 0.04, std::nullopt), onClick_(std::move(onClick)), menu_(std::move(menu)) {
        setFixedHeight(34);
    }

  protected:
    void mousePressEvent(QMouseEvent* event) override {
        // A press is only noted in clicks_; the matching release decides whether it was a click.
        // Both events are accepted so that Qt doesn't pass them on to the widget behind the row.
        clicks_.press(*event);
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        const bool click = clicks_.release(*event, *this);
        event->accept();
        if (click && onClick_) {
            onClick_();
        }
    }
    // menu_ is called without a test, so a row must be given a menu builder. The returned
    // unique_ptr lives until the end of the statement and exec blocks until the menu closes, so
    // the menu lasts exactly as long as it is open.
    void contextMenuEvent(QContextMenuEvent* event) override { menu_()->exec(event->globalPos()); }

  private:
    std::function<void()> onClick_;
    std::function<std::unique_ptr<QMenu>()> menu_;
    ClickTracker clicks_;
};

} // namespace

DuplicateCard::DuplicateCard(DuplicateGroup group, const std::set<std::string>& selection,
                             FileAction onToggle, FileAction onKeep, QWidget* parent)
    : QWidget(parent), group_(std::move(group)), onToggle_(std::move(onToggle)), onKeep_(std::move(onKeep)) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 6);
    column->setSpacing(0);

    auto* header = new QWidget;
    header->setFixedHeight(44);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(12, 0, 12, 0);
    headerLayout->setSpacing(10);
    // A group without files still gets a header with count and size, but no icon or name, because
    // front() on an empty vector is undefined.
    if (!group_.files.empty()) {
        const DuplicateFile& first = group_.files.front();
        headerLayout->addWidget(new FileIcon(displayPath(first.url), 22), 0, Qt::AlignVCenter);
        auto* name = new ElidedLabel(displayPath(first.url.filename()), systemFont(14, QFont::Medium),
                                     Theme::text(), Qt::ElideMiddle);
        name->setObjectName(QStringLiteral("name"));
        headerLayout->addWidget(name, 1, Qt::AlignVCenter);
    }
    auto* copies = new ElidedLabel(copiesText(group_), systemFont(12), Theme::textTertiary());
    copies->setObjectName(QStringLiteral("copies"));
    copies->setIdealSize(true);
    headerLayout->addWidget(copies, 0, Qt::AlignVCenter);
    headerLayout->addSpacing(12);
    headerLayout->addWidget(new SizeColumn(group_.reclaimableBytes()), 0, Qt::AlignVCenter);
    column->addWidget(header);

    // Each pass adds one entry to each of the four vectors, so an index means the same copy in all
    // of them. Skipping a push for some copy would shift the later rows onto the wrong file in
    // setSelection.
    for (int index = 0; index < int(group_.files.size()); ++index) {
        const DuplicateFile& file = group_.files[std::size_t(index)];
        // The toggle callback holds its own copy of the file, while the menu callback holds the
        // index and looks the file up in group_ when the menu opens.
        auto* row = new CopyRow(
            [this, file] {
                if (onToggle_) {
                    onToggle_(file);
                }
            },
            [this, index] { return makeContextMenu(index); });
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(12, 0, 12, 0);
        layout->setSpacing(10);
        // The box starts off whatever the choice is; the setSelection call that ends the
        // constructor gives it its real state.
        auto* box = new CheckBox(CheckBox::State::off, displayPath(file.url), [this, file] {
            if (onToggle_) {
                onToggle_(file);
            }
        });
        checkBoxes_.push_back(box);
        layout->addWidget(box, 0, Qt::AlignVCenter);
        auto* folder = new ElidedLabel(folderText(file), systemFont(12.5), Theme::text(), Qt::ElideMiddle);
        folder->setObjectName(QStringLiteral("folder"));
        folders_.push_back(folder);
        layout->addWidget(folder, 0, Qt::AlignVCenter);
        if (auto name = differingName(group_, file)) {
            auto* label = new ElidedLabel(*name, systemFont(12), Theme::textTertiary(), Qt::ElideMiddle);
            label->setObjectName(QStringLiteral("fileName"));
            layout->addWidget(label, 0, Qt::AlignVCenter);
        }
        layout->addSpacing(12);
        // The stretch takes the spare width and so pushes the label and the date to the right
        // edge.
        layout->addStretch(1);
        auto* label = new QLabel;
        label->setObjectName(QStringLiteral("label"));
        labels_.push_back(label);
        layout->addWidget(label, 0, Qt::AlignVCenter);
        // The fixed width keeps dates of different lengths in one column. A copy without a date
        // gets no placeholder, so its label moves to the right edge instead.
        if (file.created) {
            auto* date =
                styledLabel(dayMonthYearText(*file.created, true), systemFont(11.5), Theme::textTertiary());
            date->setObjectName(QStringLiteral("created"));
            date->setFixedWidth(92);
            date->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            layout->addWidget(date, 0, Qt::AlignVCenter);
        }
        rows_.push_back(row);
        column->addWidget(row);
    }

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card(content, Theme::cardStroke()));
    // Has to come after the loop, because it reaches into the vectors by file index. The set is
    // read here and not kept.
    setSelection(selection);
}

void DuplicateCard::setSelection(const std::set<std::string>& selection) {
    for (std::size_t index = 0; index < group_.files.size(); ++index) {
        const DuplicateFile& file = group_.files[index];
        // Copies are matched by the exact string of their URL, so the set must hold the same
        // spelling. Entries that belong to other groups have no effect here.
        const bool chosen = selection.contains(file.url.string());
        checkBoxes_[index]->setState(chosen ? CheckBox::State::on : CheckBox::State::off);
        folders_[index]->setColor(chosen ? Theme::textTertiary() : Theme::text());
        QLabel* label = labels_[index];
        const std::optional<QString> text = rowLabel(group_, file, chosen);
        // A hidden label is how labelText knows that the row has none, so visibility must follow
        // the text on every call.
        label->setVisible(text.has_value());
        label->setText(text.value_or(QString()));
        // A reader on the box hears what the row shows beside it: whether the copy stays, and when it was
        // made.
        QStringList told;
        if (text) {
            told << *text;
        }
        if (file.created) {
            told << dayMonthYearText(*file.created, true);
        }
        checkBoxes_[index]->setAccessibleDescription(told.join(QStringLiteral(", ")));
        // A chosen row can only say "Shares space", which gets the quiet style; the bold weight
        // and success colour belong to "Stays".
        label->setFont(systemFont(11, chosen ? QFont::Normal : QFont::DemiBold));
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, chosen ? Theme::textTertiary() : Theme::success());
        label->setPalette(palette);
    }
}

bool DuplicateCard::isChosen(int index) const {
    return checkBoxes_.at(std::size_t(index))->state() == CheckBox::State::on;
}

QString DuplicateCard::labelText(int index) const {
    const QLabel* label = labels_.at(std::size_t(index));
    // isHidden tells whether the label itself was hidden, unlike isVisible, which is also false
    // while the card around it isn't on screen.
    return label->isHidden() ? QString() : label->text();
}

QString DuplicateCard::copiesText(const DuplicateGroup& group) {
    // tr fills in %n with the number of files and picks the plural form; arg then replaces %1 with
    // the size of a single copy.
    return tr("%n copies · %1 each", "Plural variants by copy count; second placeholder is a byte size",
              int(group.files.size()))
        .arg(bytesText(group.size));
}

std::optional<QString> DuplicateCard::rowLabel(const DuplicateGroup& group, const DuplicateFile& file,
                                               bool chosen) {
    if (!chosen) {
        return tr("Stays", "Label on the copy of a duplicate that is kept");
    }
    // The half is an integer division and the comparison is strict: with a size of 1000, a chosen
    // copy that frees 499 gets the label and one that frees 500 gets none.
    if (file.reclaimable < group.size / 2) {
        return tr("Shares space", "Label on a partial APFS clone: removing it frees less than its size");
    }
    return std::nullopt;
}

std::optional<QString> DuplicateCard::differingName(const DuplicateGroup& group, const DuplicateFile& file) {
    if (group.files.empty()) {
        return std::nullopt;
    }
    // Both names are brought to the composed form before comparing, so an "é" stored as one
    // character equals an "e" followed by a combining accent. The name returned is the one before
    // normalizing.
    const QString first =
        displayPath(group.files.front().url.filename()).normalized(QString::NormalizationForm_C);
    const QString name = displayPath(file.url.filename());
    if (name.normalized(QString::NormalizationForm_C) == first) {
        return std::nullopt;
    }
    return name;
}

QString DuplicateCard::folderText(const DuplicateFile& file) {
    return displayPath(abbreviatedPath(file.url.parent_path().string()));
}

std::unique_ptr<QMenu> DuplicateCard::makeContextMenu(int index) const {
    auto menu = std::make_unique<QMenu>();
    // at() throws for an index outside the group. The file is copied into the actions, but "Always
    // keep" also holds the card, so the menu must not outlive it.
    const DuplicateFile file = group_.files.at(std::size_t(index));
    menu->addAction(tr("Reveal in Finder"), [url = file.url] { Workspace::shared().revealFile(url); });
    menu->addAction(tr("Always keep"), [this, file] {
        if (onKeep_) {
            onKeep_(file);
        }
    });
    return menu;
}

} // namespace Spacewren
