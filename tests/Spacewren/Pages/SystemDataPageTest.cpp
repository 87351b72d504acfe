/*
 * Tests how system data is split into rows, and how the page measures it and acts on it. The first
 * half calls SystemDataPage::parts() directly: a report, the VM disks, the Docker usage and the
 * category's total go in, and ordered rows with sizes, warnings, texts and actions come out. The
 * second half runs a page on an engine with canned answers, where a measurement fills the model
 * and the model fills the rows. Actions and measurements have separate busy states and can
 * overlap, so some tests end the engine calls by hand to fix the order.
 */
#include "Spacewren/Pages/SystemDataPage.h"
#include "Spacewren/Demo/DemoData.h"
#include "Spacewren/Demo/DemoDataExtras.h"
#include "Spacewren/Design/ElidedLabel.h"
#include "Spacewren/Design/MotionPreference.h"
#include "Spacewren/Design/PixelDots.h"
#include "Spacewren/Design/SectionEmptyState.h"
#include "Spacewren/Design/SectionScaffold.h"
#include "Spacewren/Pages/ToolConfirmation.h"
#include "Spacewren/Services/ByteText.h"

#include "Spacewren/Model/ModelFixture.h"
#include "Support/App/RecordingWorkspace.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>

#include <gtest/gtest.h>

using namespace Spacewren;
using namespace WrenbaseDirect;
using TestSupport::ModelFixture;
using Part = SystemDataPage::Part;
using Kind = SystemDataPage::Action::Kind;

namespace {

std::vector<std::string> ids(const std::vector<Part>& parts) {
    std::vector<std::string> list;
    for (const auto& part : parts) {
        list.push_back(part.id);
    }
    return list;
}

// Returns a pointer into the given vector, so the vector must outlive it and must not be a
// temporary. Null means there is no such row, which some tests check for.
const Part* find(const std::vector<Part>& parts, const std::string& id) {
    for (const auto& part : parts) {
        if (part.id == id) {
            return &part;
        }
    }
    return nullptr;
}

std::vector<Kind> kinds(const Part& part) {
    std::vector<Kind> list;
    for (const auto& action : part.actions) {
        list.push_back(action.kind);
    }
    return list;
}

// The last argument is the size that counts in the sum of the parts, not the 64'000'000'000 beside
// it: the test of the rest passes 2'000 and gets 2'000 counted.
VMDisk disk(const std::string& name, const std::string& path, std::int64_t allocated = 2'000'000'000) {
    return VMDisk{name, path, 64'000'000'000, allocated};
}

DockerUsage usage(std::int64_t buildCache, std::int64_t images, std::int64_t containers,
                  std::int64_t volumes) {
    DockerUsage result;
    result.lines[DockerUsage::Part::buildCache] = {buildCache, buildCache};
    result.lines[DockerUsage::Part::images] = {images, images};
    result.lines[DockerUsage::Part::containers] = {containers, containers};
    result.lines[DockerUsage::Part::volumes] = {volumes, volumes};
    return result;
}

} // namespace

TEST(SystemDataParts, TheDemosPartsAddUpToItsSystemData) {
    const std::filesystem::path home("/home/demo");
    const Wrenbase::Date now = std::chrono::system_clock::now();
    const auto systemData = DemoData::demoCategorySizes().at(Wrenbase::Category::systemData);
    const auto parts = SystemDataPage::parts(
        DemoDataExtras::demoSystemDataReport(DemoDataExtras::demoDevices(now),
                                             DemoDataExtras::demoRuntimes(now), home),
        DemoDataExtras::demoVMDisks(home), DemoDataExtras::demoDockerUsage(), systemData);
    std::int64_t counted = 0;
    for (const auto& part : parts) {
        // Informational rows are shown but stay out of the sum; Docker images, for one, lie inside
        // a VM disk that is counted.
        counted += part.informational ? 0 : part.bytes;
    }
    EXPECT_EQ(counted, systemData);
    // The rest is a small part, not a gap that hides a mismatch.
    const auto rest =
        std::find_if(parts.begin(), parts.end(), [](const auto& part) { return part.id == "rest"; });
    ASSERT_NE(rest, parts.end());
    EXPECT_LT(rest->bytes, systemData / 10);
}

TEST(SystemDataParts, NoReportNoRows) {
    // A disk and a total are not enough: without a report there is nothing at all, not even the
    // disk's row.
    EXPECT_TRUE(SystemDataPage::parts(std::nullopt, {disk("UTM", "/vm")}, std::nullopt, 5).empty());
}

TEST(SystemDataParts, ThresholdsAreExact) {
    struct Case {
        std::int64_t swap;
        std::int64_t preboot;
        std::int64_t purgeable;
        bool swapWarns;
        bool prebootWarns;
        bool purgeableShown;
    };
    // At the limits nothing happens yet, one byte more changes it: swap warns above 8'000'000'000,
    // preboot above 10'000'000'000, and purgeable space gets a row above 500'000'000.
    const Case cases[] = {
        {8'000'000'000, 10'000'000'000, 500'000'000, false, false, false},
        {8'000'000'001, 10'000'000'001, 500'000'001, true, true, true},
    };
    for (const auto& c : cases) {
        SystemDataReport report;
        report.swapBytes = c.swap;
        report.prebootBytes = c.preboot;
        report.purgeableBytes = c.purgeable;
        const auto parts = SystemDataPage::parts(report, {}, std::nullopt, std::nullopt);
        SCOPED_TRACE(c.swap);
        EXPECT_EQ(find(parts, "swap")->warning, c.swapWarns);
        EXPECT_TRUE(find(parts, "swap")->actions.empty());
        const Part* preboot = find(parts, "preboot");
        EXPECT_EQ(preboot->warning, c.prebootWarns);
        EXPECT_EQ(preboot->explanation.startsWith("A downloaded macOS update"), c.prebootWarns);
        EXPECT_EQ(kinds(*preboot).size(), c.prebootWarns ? 1u : 0u);
        if (c.prebootWarns) {
            EXPECT_EQ(preboot->actions[0].target, SystemDataPage::softwareUpdateURL);
        }
        EXPECT_EQ(find(parts, "purgeable") != nullptr, c.purgeableShown);
        // The detail line exists as soon as some row warns. Both warnings switch together in these
        // cases, so swapWarns answers for both.
        EXPECT_EQ(SystemDataPage::detail(parts).has_value(), c.swapWarns);
    }
}

TEST(SystemDataParts, SwapWithRunningSimulatorsSnapshotsAndRuntimes) {
    SystemDataReport report;
    report.swapBytes = 3'000'000'000;
    report.bootedSimulators = 2;
    report.snapshots = {"com.apple.TimeMachine.2024-05-01-101010.local", "com.apple.TimeMachine.b",
                        "com.apple.TimeMachine.c"};
    report.simulatorRuntimeBytes = 7'000'000'000;
    report.swapBytes = 3'000'000'000;
    const auto parts = SystemDataPage::parts(report, {}, std::nullopt, std::nullopt);
    EXPECT_EQ(ids(parts), (std::vector<std::string>{"swap", "snapshots", "runtimes"}));
    EXPECT_TRUE(parts[0].explanation.contains("Running simulators (2)"));
    // Running simulators add both the sentence and the button; the size plays no part, as
    // 3'000'000'000 is below the warning limit.
    EXPECT_EQ(kinds(parts[0]), std::vector<Kind>{Kind::shutDownSimulators});
    EXPECT_EQ(parts[1].bytes, 0);
    EXPECT_TRUE(parts[1].explanation.startsWith("3 local snapshots"));
    // The order is also that of the row's buttons: the deletion test clicks the second one.
    EXPECT_EQ(kinds(parts[1]), (std::vector<Kind>{Kind::openURL, Kind::deleteSnapshots}));
    EXPECT_EQ(parts[1].actions[0].target, SystemDataPage::timeMachineURL);
    EXPECT_EQ(kinds(parts[2]), std::vector<Kind>{Kind::review});
}

TEST(SystemDataParts, DockerRowsFollowTheFirstContainerDiskOnce) {
    SystemDataReport report;
    // Lima is not taken for a container disk, so the Docker rows follow Docker Desktop. OrbStack
    // comes later and gets no rows of its own, as repeating them there would show the same images
    // twice.
    const VMDiskList disks = {disk("Lima: default", "/lima"), disk("Docker Desktop", "/docker"),
                              disk("OrbStack", "/orb")};
    // Rows start at 50'000'000 bytes: the build cache is one byte short and gets none, the
    // containers are right on the limit and get one.
    const auto parts = SystemDataPage::parts(
        report, disks, usage(49'999'999, 6'000'000'000, 50'000'000, 9'000'000'000), std::nullopt);
    EXPECT_EQ(ids(parts), (std::vector<std::string>{"/lima", "/docker", "docker-images", "docker-containers",
                                                    "docker-volumes", "/orb"}));
    const Part* images = find(parts, "docker-images");
    EXPECT_TRUE(images->warning);
    EXPECT_TRUE(images->informational);
    // Its bytes lie inside the disk image above: the row says so, as the sum leaves it out.
    EXPECT_TRUE(
        images->explanation.startsWith(QStringLiteral("Inside Docker Desktop above, and counted there. ")))
        << images->explanation.toStdString();
    EXPECT_EQ(kinds(*images), std::vector<Kind>{Kind::pruneDocker});
    const Part* volumes = find(parts, "docker-volumes");
    // At 9'000'000'000 the volumes are larger than the images that do warn, but they carry neither
    // a warning nor a prune button.
    EXPECT_FALSE(volumes->warning);
    EXPECT_TRUE(volumes->actions.empty());
    EXPECT_FALSE(find(parts, "docker-containers")->warning);

    // Docker usage present but no container disk: no Docker rows.
    EXPECT_EQ(ids(SystemDataPage::parts(report, {disks[0]}, usage(0, 6'000'000'000, 0, 0), std::nullopt)),
              std::vector<std::string>{"/lima"});
}

TEST(SystemDataParts, WithoutDockerUsageContainerDisksAskToStartDocker) {
    const QString ask =
        QStringLiteral(" Start Docker, OrbStack or Colima to see what can be removed inside it.");
    const auto parts =
        SystemDataPage::parts(SystemDataReport{}, {disk("Colima", "/colima"), disk("Lima: dev", "/lima")},
                              std::nullopt, std::nullopt);
    EXPECT_TRUE(parts[0].explanation.endsWith(ask));
    EXPECT_FALSE(parts[1].explanation.contains(QStringLiteral("Start Docker")));
    EXPECT_EQ(kinds(parts[0]), std::vector<Kind>{Kind::reveal});
    EXPECT_EQ(parts[0].actions[0].target, QStringLiteral("/colima"));
}

TEST(SystemDataParts, DiskImagesHideTheirVirtualMachineFolders) {
    SystemDataReport report;
    // The Docker folder goes because the Docker Desktop disk stands for the same space, and both
    // together would count it twice. OrbStack and UTM have no disk in the list and keep their
    // folders; "Lima: x" hides none of them.
    report.virtualMachines = {{"Docker", "/vm/docker", 900'000'000},
                              {"OrbStack", "/vm/orb", 800'000'000},
                              {"UTM", "/vm/utm", 700'000'000}};
    EXPECT_EQ(ids(SystemDataPage::parts(report, {disk("Docker Desktop", "/d"), disk("Lima: x", "/l")},
                                        std::nullopt, std::nullopt)),
              (std::vector<std::string>{"/d", "/l", "/vm/orb", "/vm/utm"}));
}

TEST(SystemDataParts, TheRestIsWhatTheCountedPartsLeave) {
    SystemDataReport report;
    report.swapBytes = 1'000;
    report.purgeableBytes = 600'000'000;
    const VMDiskList disks = {disk("Docker Desktop", "/d", 2'000)};
    const auto docker = usage(0, 900'000'000, 0, 0); // informational: not in the sum
    struct Case {
        std::optional<std::int64_t> systemData;
        std::optional<std::int64_t> rest;
    };
    // Swap and disk add up to 1'000 + 2'000 = 3'000. A total of 3'000 leaves nothing and gives no
    // row, 3'001 leaves 1, and an unknown total gives no row either.
    for (const Case c : {Case{std::nullopt, std::nullopt}, Case{3'000, std::nullopt}, Case{3'001, 1}}) {
        const auto parts = SystemDataPage::parts(report, disks, docker, c.systemData);
        const Part* rest = find(parts, "rest");
        EXPECT_EQ(rest ? std::optional<std::int64_t>(rest->bytes) : std::nullopt, c.rest);
        EXPECT_EQ(parts.back().id, "purgeable");
        // The informational purgeable row may set the meters' scale.
        EXPECT_EQ(SystemDataPage::largestBytes(parts), 900'000'000);
    }
}

// systemDataReportOp gets no answer here, so a measurement stays open until a test finishes it or
// sets an answer. The disks and the Docker usage are answered as empty, because a measurement asks
// for them too.
class SystemDataPageTest : public ModelFixture {
  protected:
    TestSupport::RecordingWorkspace workspace;

    SystemDataPageTest() {
        make();
        engine.vmDisksOp.answer = VMDiskList{};
        engine.dockerUsageOp.answer = OptionalDockerUsage{};
    }

    static void show(QWidget& page) {
        // Still glyphs: the test is about the page, not its animation.
        MotionPreference{.enabled = false}.apply(&page);
        page.setAttribute(Qt::WA_DontShowOnScreen, true);
        page.resize(851, 740);
        // The first show starts a measurement if the model holds no report, so a test that wants
        // none must store one beforehand.
        page.show();
    }

    // The running simulator gives the swap row its button, even with a count of 0. The names
    // depend on the index alone, so two reports with the same count are equal.
    static SystemDataReport snapshotReport(int count) {
        SystemDataReport report;
        report.swapBytes = 2'000'000'000;
        report.bootedSimulators = 1;
        for (int index = 0; index < count; ++index) {
            report.snapshots.push_back("com.apple.TimeMachine.snap" + std::to_string(index));
        }
        return report;
    }
};

TEST_F(SystemDataPageTest, MeasuresOnFirstShowAndStoresEachAnswerInTheModel) {
    SystemDataPage page(*model);
    show(page);
    EXPECT_TRUE(page.isMeasuring());
    EXPECT_EQ(engine.systemDataReportOp.calls.size(), 1u);
    EXPECT_EQ(page.scaffold()->bigText()->text(), QStringLiteral("Measuring…"));
    EXPECT_TRUE(page.scaffold()->glyph() != nullptr);
    ASSERT_NE(page.findChild<SectionEmptyState*>(), nullptr);
    EXPECT_FALSE(page.measureButton()->isEnabled());
    EXPECT_FALSE(page.dots()->isVisible());

    SystemDataReport report;
    report.swapBytes = 9'000'000'000;
    engine.systemDataReportOp.finish(report);
    ASSERT_TRUE(waitFor([&] { return !page.isMeasuring(); }));
    EXPECT_EQ(model->systemDataReport(), report);
    EXPECT_EQ(engine.vmDisksOp.calls.size(), 1u);
    EXPECT_EQ(engine.dockerUsageOp.calls.size(), 1u);
    // No scan has measured the category yet.
    EXPECT_EQ(page.scaffold()->bigText()->text(), QStringLiteral("Not measured"));
    EXPECT_EQ(page.scaffold()->headlineValue(), 0);
    EXPECT_EQ(page.scaffold()->detailLabel()->text(), QStringLiteral("Something here can be made smaller"));
    EXPECT_NE(page.row("swap"), nullptr);
    // No rest without a total: the category has no size until setCategories() below gives
    // 12'000'000'000, and then 3'000'000'000 are left beside the swap.
    EXPECT_EQ(page.row("rest"), nullptr);
    EXPECT_TRUE(page.measureButton()->isEnabled());

    model->setCategories({{Wrenbase::Category::systemData, 12'000'000'000}});
    settle();
    EXPECT_EQ(page.scaffold()->bigText()->text(), formatBytes(12'000'000'000));
    ASSERT_NE(page.row("rest"), nullptr);

    // A cached report is shown as it is: a page built later measures nothing.
    SystemDataPage again(*model);
    EXPECT_FALSE(again.isMeasuring());
    EXPECT_EQ(engine.systemDataReportOp.calls.size(), 1u);
}

TEST_F(SystemDataPageTest, AReportClearedByAScanIsMeasuredAgainAtOnce) {
    model->setSystemDataReport(SystemDataReport{});
    SystemDataPage page(*model);
    show(page);
    // A stored report is enough for show() to measure nothing, so the single call counted further
    // down comes from the scan.
    EXPECT_TRUE(engine.systemDataReportOp.calls.empty());
    model->startScan();
    settle();
    // The scan has cleared the report and the new measurement has no answer yet, so the page goes
    // back to its empty state.
    EXPECT_FALSE(model->systemDataReport().has_value());
    EXPECT_TRUE(page.isMeasuring());
    EXPECT_EQ(engine.systemDataReportOp.calls.size(), 1u);
    ASSERT_NE(page.findChild<SectionEmptyState*>(), nullptr);
}

TEST_F(SystemDataPageTest, AnOperationEndingDuringAMeasurementGetsNoMeasurementOfItsOwn) {
    // All three are stored first, so show() starts no measurement and the one below is the test's
    // own.
    model->setVmDisks({disk("Docker Desktop", "/d")});
    model->setDockerUsage(usage(0, 6'000'000'000, 0, 0));
    model->setSystemDataReport(SystemDataReport{});
    SystemDataPage page(*model);
    show(page);
    // Readings before and after the prune: 1'400'000'000 - 1'000'000'000 gives the 400'000'000 in
    // the notice.
    engine.capacities = {1'000'000'000, 1'400'000'000};

    page.pruneDocker(DockerUsage::Part::images);
    EXPECT_TRUE(page.isWorking());
    EXPECT_TRUE(page.dots()->isVisible());
    EXPECT_FALSE(page.measureButton()->isEnabled());
    for (auto* button : page.rowButtons("/d")) {
        EXPECT_FALSE(button->isEnabled());
    }

    // Starts while the prune still runs. The prune has to end before this measurement does, or the
    // test would not show that its end adds no second one.
    page.measure();
    EXPECT_TRUE(page.isMeasuring());
    // While only the measurement runs the row buttons come back; here the prune still holds them.
    engine.dockerPruneOp.finish(true);
    ASSERT_TRUE(waitFor([&] { return !page.isWorking(); }));
    EXPECT_EQ(*page.notice(),
              QStringLiteral("Docker removed it. %1 freed on disk so far; the VM disk may shrink later.")
                  .arg(formatBytes(400'000'000)));
    EXPECT_EQ(page.barNote()->text(), *page.notice());
    EXPECT_EQ(engine.systemDataReportOp.calls.size(), 1u); // the running one only
    EXPECT_TRUE(page.isMeasuring());
    // The two busy states part here: the measure button waits for the measurement, while the row
    // buttons and the dots followed the prune alone.
    EXPECT_FALSE(page.measureButton()->isEnabled());
    for (auto* button : page.rowButtons("/d")) {
        EXPECT_TRUE(button->isEnabled());
    }
    EXPECT_FALSE(page.dots()->isVisible());

    engine.systemDataReportOp.finish(SystemDataReport{});
    ASSERT_TRUE(waitFor([&] { return !page.isMeasuring(); }));
    EXPECT_EQ(engine.systemDataReportOp.calls.size(), 1u);
    EXPECT_EQ(page.notice(), page.barNote()->text()); // the result line stays
}

TEST_F(SystemDataPageTest, SnapshotDeletionReportsWhatWentOrWhatStayed) {
    struct Case {
        int names;
        int deleted;
        std::vector<std::int64_t> capacities;
        QString notice;
    };
    // In the first case 5 - 2 = 3 stay, and the notice counts them and gives no amount, although
    // the capacity grew. In the second all go but the capacity shrinks by 1'000'000, which is
    // shown as 0 and not as a negative amount.
    const Case cases[] = {
        {5, 2, {1'000, 9'000}, QStringLiteral("3 snapshots couldn't be deleted.")},
        {2, 2, {5'000'000, 4'000'000}, QStringLiteral("Deleted 2 snapshots, %1 freed.").arg(formatBytes(0))},
    };
    for (const auto& c : cases) {
        model->setSystemDataReport(snapshotReport(c.names));
        SystemDataPage page(*model);
        show(page);
        engine.capacities = {c.capacities.begin(), c.capacities.end()};
        engine.deleteLocalSnapshotsOp.answer = c.deleted;
        engine.systemDataReportOp.answer = snapshotReport(c.names - c.deleted);

        auto buttons = page.rowButtons("snapshots");
        ASSERT_EQ(buttons.size(), 2u);
        buttons[1]->click();
        ASSERT_TRUE(waitFor([&] { return page.confirmation() != nullptr; }));
        EXPECT_EQ(page.confirmation()->text(),
                  QStringLiteral("Delete %1 Time Machine snapshots?").arg(c.names));
        acceptToolConfirmation(page.confirmation());
        // The notice alone would be too early a sign, as the measurement that follows the deletion
        // may still run.
        ASSERT_TRUE(waitFor([&] { return page.notice().has_value() && !page.isMeasuring(); }));
        EXPECT_EQ(*page.notice(), c.notice);
        // The names come from the report that was on screen at the click, not from the measurement
        // that has replaced it since.
        EXPECT_EQ(engine.deleteLocalSnapshotsOp.calls.back(),
                  std::make_tuple(snapshotReport(c.names).snapshots));
        EXPECT_FALSE(page.isWorking());
    }
}

TEST_F(SystemDataPageTest, ShutDownMeasuresFirstAndCountsWhatStillRuns) {
    model->setSystemDataReport(snapshotReport(0));
    SystemDataPage page(*model);
    show(page);
    engine.shutdownSimulatorsOp.answer = std::monostate{};
    SystemDataReport after;
    // More than the one that was running before, so the number in the notice must come from this
    // new report. The page has to measure before it writes the notice.
    after.bootedSimulators = 2;
    engine.systemDataReportOp.answer = after;

    auto buttons = page.rowButtons("swap");
    ASSERT_EQ(buttons.size(), 1u);
    buttons[0]->click();
    ASSERT_TRUE(waitFor([&] { return page.confirmation() != nullptr; }));
    EXPECT_EQ(page.confirmation()->text(), QStringLiteral("Shut down running simulators?"));
    acceptToolConfirmation(page.confirmation());
    ASSERT_TRUE(waitFor([&] { return page.notice().has_value(); }));
    EXPECT_EQ(*page.notice(), QStringLiteral("2 simulators are still running."));
    EXPECT_FALSE(page.isWorking());
    EXPECT_EQ(engine.shutdownSimulatorsOp.calls.size(), 1u);
}

TEST_F(SystemDataPageTest, ButtonsOpenPanesRevealAndReview) {
    SystemDataReport report;
    // Above the limit of 10'000'000'000, as the row has no button at or below it.
    report.prebootBytes = 12'000'000'000;
    report.simulatorRuntimeBytes = 5'000'000'000;
    model->setSystemDataReport(report);
    model->setVmDisks({disk("UTM", "/vm/disk.img")});
    SystemDataPage page(*model);
    show(page);

    page.rowButtons("preboot")[0]->click();
    page.rowButtons("/vm/disk.img")[0]->click();
    // Review changes the section in the model and opens nothing, which is why a single opened link
    // is expected below.
    page.rowButtons("runtimes")[0]->click();
    settle();
    ASSERT_EQ(workspace.opened.size(), 1u);
    EXPECT_EQ(workspace.opened[0].toString(), QString(SystemDataPage::softwareUpdateURL));
    EXPECT_EQ(workspace.revealed, QStringList{QStringLiteral("/vm/disk.img")});
    EXPECT_EQ(model->section(), AppSection::simulators);
}
