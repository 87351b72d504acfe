// The shared controls: check boxes, meters, labels, a group header, setting rows, chips and the brand label;
// candidate rows in their states.
#include "Spacewren/Design/BrandLabel.h"
#include "Spacewren/Design/CandidateRow.h"
#include "Spacewren/Design/CheckBox.h"
#include "Spacewren/Design/ChipPicker.h"
#include "Spacewren/Design/FileIcon.h"
#include "Spacewren/Design/KindTexts.h"
#include "Spacewren/Design/ListGroupHeader.h"
#include "Spacewren/Design/PixelMeter.h"
#include "Spacewren/Design/SectionLabel.h"
#include "Spacewren/Design/SettingRow.h"
#include "Spacewren/Design/SizeColumn.h"
#include "Spacewren/Design/Theme.h"
#include "Spacewren/Gallery/Caption.h"
#include "Spacewren/Gallery/Gallery.h"

#include "Wrenbase/Scan/RealHome.h"

#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <chrono>

namespace Spacewren::Gallery {

// Named for this file: the gallery's files are compiled together.
namespace sharedRowsGallery {

using Wrenbase::CleanupCandidate;
using Wrenbase::CleanupKind;
using Wrenbase::RebuildCost;

// Lays the controls out in two columns, caption on the left and sample on the right. `row` is
// advanced where the sample is added, so a new entry must put its caption in first, without the
// increment.
std::unique_ptr<QWidget> controls() {
    auto sheet = std::make_unique<QWidget>();
    auto* grid = new QGridLayout(sheet.get());
    grid->setHorizontalSpacing(18);
    grid->setVerticalSpacing(14);
    int row = 0;

    grid->addWidget(caption(QStringLiteral("check box: off, on, mixed, locked on")), row, 0);
    auto* boxes = new QHBoxLayout;
    boxes->setSpacing(14);
    // The callbacks are left empty throughout this sheet, so a click has nothing to call.
    for (CheckBox::State state : {CheckBox::State::off, CheckBox::State::on, CheckBox::State::mixed}) {
        boxes->addWidget(new CheckBox(state, QStringLiteral("x"), {}));
    }
    // The locked look is the ordinary box in its on state, disabled as a widget.
    auto* locked = new CheckBox(CheckBox::State::on, QStringLiteral("x"), {});
    locked->setEnabled(false);
    boxes->addWidget(locked);
    boxes->addStretch(1);
    grid->addLayout(boxes, row++, 1);

    // Picked for the edges: nothing, a share so small that it could round away to nothing, the
    // half and a value just above it, and 1.7, which is more than the whole.
    for (double fraction : {0.0, 0.0001, 0.5, 0.51, 1.7}) {
        grid->addWidget(caption(QStringLiteral("pixel meter %1").arg(fraction)), row, 0);
        grid->addWidget(new PixelMeter(fraction, hexColor(0xF0883E)), row++, 1, Qt::AlignLeft);
    }

    grid->addWidget(caption(QStringLiteral("section label, tinted / plain")), row, 0);
    auto* labels = new QHBoxLayout;
    labels->addWidget(new SectionLabel(QStringLiteral("Large files"), true));
    labels->addSpacing(20);
    auto* plain = new SectionLabel(QStringLiteral("Always keep"), false);
    // palette() gives a const reference, so a copy is changed and set back. Only the window text
    // colour differs from what the label had.
    QPalette palette = plain->palette();
    palette.setColor(QPalette::WindowText, Theme::text());
    plain->setPalette(palette);
    labels->addWidget(plain);
    labels->addStretch(1);
    grid->addLayout(labels, row++, 1);

    grid->addWidget(caption(QStringLiteral("list group header")), row, 0);
    grid->addWidget(new ListGroupHeader(title(CleanupKind::appCaches), 4'230'000'000,
                                        new CheckBox(CheckBox::State::mixed, QStringLiteral("x"), {})),
                    row++, 1);

    grid->addWidget(caption(QStringLiteral("size column")), row, 0);
    grid->addWidget(new SizeColumn(812'000'000), row++, 1, Qt::AlignLeft);

    grid->addWidget(caption(QStringLiteral("setting rows")), row, 0);
    auto* settings = new QVBoxLayout;
    settings->setSpacing(0);
    // The value 7 is among the choices. The formatter turns 0 into "Never" and 7 into "7 d".
    settings->addWidget(new SettingRow(
        QStringLiteral("Delete what Spacewren put in the Trash after"), 44.0,
        new ChipPicker(
            {0, 1, 7, 30}, 7,
            [](double v) { return v == 0 ? QStringLiteral("Never") : QStringLiteral("%1 d").arg(v); }, {})));
    // Here the current value, 12, is none of the choices 5, 10 and 20, which shows the picker with
    // a value that has no chip.
    settings->addWidget(new SettingRow(
        QStringLiteral("Warn when free space is below"), std::nullopt,
        new ChipPicker({5, 10, 20}, 12, [](double v) { return QStringLiteral("%1 GB").arg(v); }, {})));
    grid->addLayout(settings, row++, 1);

    grid->addWidget(caption(QStringLiteral("file icons 22 / 40")), row, 0);
    auto* icons = new QHBoxLayout;
    // A folder, a text file, an image and a program, each in both sizes. The paths belong to the
    // machine that draws the sheet, so the icons may differ from one system to another.
    for (const QString& path : {QDir::homePath(), QStringLiteral("/etc/passwd"),
                                QStringLiteral("/usr/share/icons/Adwaita/48x48/legacy/folder-new.png"),
                                QStringLiteral("/usr/bin/ls")}) {
        icons->addWidget(new FileIcon(path, 22));
        icons->addWidget(new FileIcon(path, 40));
    }
    icons->addStretch(1);
    grid->addLayout(icons, row++, 1);

    grid->addWidget(caption(QStringLiteral("brand label")), row, 0);
    grid->addWidget(new BrandLabel(22, 15, 8), row++, 1, Qt::AlignLeft);
    // Keeps the right column at least this wide, so that the stretching samples get room whatever
    // the captions need.
    grid->setColumnMinimumWidth(1, 560);
    return sheet;
}

const Registration controlSheet{"shared-controls", [] { return controls(); }};

// Fills in what the sample rows have in common, so that they differ only in path, size, rebuild
// cost and, where given, a title.
CleanupCandidate item(const std::string& path, std::int64_t bytes, RebuildCost cost,
                      std::optional<std::string> title = std::nullopt) {
    return CleanupCandidate(path, bytes, CleanupKind::appCaches, cost, std::nullopt, std::nullopt, false,
                            std::move(title));
}

// Builds a group header and one row per sample, stacked without gaps at a fixed width that makes
// the long names and paths compete for space.
std::unique_ptr<QWidget> rows() {
    const std::string home = Wrenbase::RealHome::url().string();
    // 64 bits wide on purpose: 2'950 * MB is 2,950,000,000, more than a signed 32-bit integer
    // holds.
    constexpr std::int64_t MB = 1'000'000;
    const QColor accent = hexColor(0xF0883E);
    auto list = std::make_unique<QWidget>();
    list->setFixedWidth(760);
    auto* column = new QVBoxLayout(list.get());
    column->setSpacing(0);
    // The total is written by hand. The samples below add up to 1,800 + 640 + 420 + 85 + 4 = 2,949
    // MB and one byte, so it should be adjusted along with them. The box is mixed because only
    // some of the rows are selected.
    column->addWidget(new ListGroupHeader(title(CleanupKind::appCaches), 2'950 * MB,
                                          new CheckBox(CheckBox::State::mixed, QStringLiteral("x"), {})));
    struct Row {
        CleanupCandidate candidate;
        bool selected;
        // Empty for the rows written with {}; just one sample carries a text.
        std::optional<QString> detail;
        bool locked;
        bool hovered;
    };
    // Each sample stands for a case: selected, hovered, locked, a title too long for the row, a
    // detail text, and a deep path with a size of one byte. The date in the detail is counted back
    // 200 days from now, so the age stays the same whenever the sheet is drawn.
    const std::vector<Row> rows = {
        {item(home + "/Library/Caches/com.apple.Safari", 1'800 * MB, RebuildCost::automatic),
         true,
         {},
         false,
         false},
        {item(home + "/Library/Caches/com.spotify.client", 640 * MB, RebuildCost::redownload),
         false,
         {},
         false,
         true},
        {item(home + "/Library/Developer/Xcode/DerivedData/Spacewren-abcdefghijklmnop", 420 * MB,
              RebuildCost::slowerNextBuild),
         true,
         {},
         true,
         false},
        {item(home + "/Library/Application Support/MobileSync/Backup/00008110-001A2B3C4D5E6F", 85 * MB,
              RebuildCost::irreversible,
              "iPhone backup of a device with a very long name that cannot fit in the row"),
         false,
         {},
         false,
         false},
        {item(home + "/Movies/Exports/Holiday 2019 final final (2).mov", 4 * MB, RebuildCost::irreversible),
         false, lastUsedText(std::chrono::system_clock::now() - std::chrono::hours(24 * 200)), false, false},
        {item(home + "/Library/Logs/a/very/deep/folder/structure/that/keeps/going/on/and/on/and/on/x.log", 1,
              RebuildCost::automatic),
         false,
         {},
         false,
         false},
    };
    for (const Row& r : rows) {
        // Each row gets the same 1,800 MB, the size of the largest sample. A bigger sample would
        // need this number raised with it.
        auto* view = new CandidateRow(
            r.candidate, r.selected, 1'800 * MB, accent, r.detail, r.locked, [] {}, [] {});
        // No pointer rests on the row while the picture is made, so the hovered state is set by
        // hand.
        if (r.hovered) {
            view->setHovering(true);
        }
        column->addWidget(view);
    }
    return list;
}

const Registration rowSheet{"candidate-rows", [] { return rows(); }};

} // namespace sharedRowsGallery

} // namespace Spacewren::Gallery
