/*
 * Checks how DockerCLI reads the client's text and which commands it runs. The parsing tests pass
 * literal strings to parseSize and parseUsage, while the running test puts a FakeTool script in
 * place of the client. That script logs each argument line it receives, so the test can compare
 * both the results and the exact calls. The last two tests cover where the client is looked for
 * and how a row holding a NUL byte is treated.
 */
#include "WrenbaseDirect/DockerCLI.h"

#include "Support/TempDir.h"
#include "WrenbaseDirect/FakeTool.h"

#include <gtest/gtest.h>

using namespace WrenbaseDirect;
using TestSupport::FakeTool;

TEST(DockerCLI, ParsesSizes) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> bytes;
    };
    // Units step by 1000 and their letter case does not matter, so 1.5kB is 1500 bytes. 0.0005kB
    // is half a byte and rounds to 1. A percentage after the size is ignored, while a missing
    // unit, a binary unit or a decimal comma gives no value at all.
    const Case cases[] = {
        {"0B", 0},
        {"1.5kB", 1'500},
        {"2.2GB", 2'200'000'000},
        {"1.2GB (50%)", 1'200'000'000},
        {"3KB", 3'000},
        {"3kb", 3'000},
        {"12.5MB", 12'500'000},
        {"1TB", 1'000'000'000'000},
        {"2PB", 2'000'000'000'000'000},
        {".5kB", 500},
        {"3.kB", 3'000},
        {"0.0005kB", 1}, // halves away from zero
        {"12", std::nullopt},
        {"1.5GiB", std::nullopt},
        {"1,5GB", std::nullopt},
        {"GB", std::nullopt},
        {".GB", std::nullopt},
        {"1.2.3GB", std::nullopt},
        {"", std::nullopt},
        {"99999PB", std::nullopt}, // beyond 64 bits: dropped, not wrapped
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DockerCLI::parseSize(c.text), c.bytes) << c.text;
    }
}

TEST(DockerCLI, ParsesUsageLines) {
    // Damaged rows must not stop the reading or disturb good ones. The first Build Cache row has a
    // GiB size and is dropped, so the later one supplies the numbers. The last Images row lacks
    // Reclaimable and leaves the earlier Images numbers in place.
    std::string output = "{\"Active\":\"2\",\"Reclaimable\":\"1.2GB "
                         "(50%)\",\"Size\":\"2.4GB\",\"TotalCount\":\"5\",\"Type\":\"Images\"}\n"
                         "{\"Reclaimable\":\"0B (0%)\",\"Size\":\"10.5kB\",\"Type\":\"Containers\"}\n"
                         "not json\n"
                         "{\"Reclaimable\":\"900MB\",\"Size\":\"300MB\",\"Type\":\"Local Volumes\"}\n"
                         "{\"Reclaimable\":\"1GiB\",\"Size\":\"2GB\",\"Type\":\"Build Cache\"}\n"
                         "{\"Reclaimable\":\"1GB\",\"Size\":\"2GB\",\"Type\":\"Networks\"}\n"
                         "\n"
                         "{\"Reclaimable\":\"5MB\",\"Size\":\"7MB\",\"Type\":\"Build Cache\"}\n"
                         "{\"Size\":\"7MB\",\"Type\":\"Images\"}\n";
    auto usage = DockerCLI::parseUsage(output);
    using Part = DockerUsage::Part;
    EXPECT_EQ(usage.lines.at(Part::images), (DockerUsage::Line{2'400'000'000, 1'200'000'000}));
    EXPECT_EQ(usage.lines.at(Part::containers), (DockerUsage::Line{10'500, 0}));
    // The row claims 900MB reclaimable out of 300MB, so the reclaimable part is capped at the
    // size.
    EXPECT_EQ(usage.lines.at(Part::volumes), (DockerUsage::Line{300'000'000, 300'000'000}));
    EXPECT_EQ(usage.lines.at(Part::buildCache), (DockerUsage::Line{7'000'000, 5'000'000}));
    // Networks is not a part that is tracked, so its row adds no fifth line.
    EXPECT_EQ(usage.lines.size(), 4u);
    EXPECT_EQ(DockerCLI::parseUsage("").lines.size(), 0u);
    EXPECT_EQ(DockerCLI::parseUsage("{\"Type\":\"Images\",\"Size\":\"1GB\"}\n").reclaimable(Part::images), 0);
}

TEST(DockerCLI, RunsTheClient) {
    TestSupport::TempDir dir;
    std::string df = R"json({"Reclaimable":"1GB (50%)","Size":"2GB","Type":"Images"})json";
    // The image prune answers with status 1 to play a failing command, and no volume command is
    // listed.
    FakeTool docker(dir.path(), "docker",
                    {{"system df --format {{json .}}", df + "\n"},
                     {"builder prune --all --force", ""},
                     {"image prune --all --force", "", 1},
                     {"container prune --force", ""}});
    DockerCLI cli{docker.path.native()};
    auto usage = cli.usage();
    ASSERT_TRUE(usage);
    EXPECT_EQ(usage->reclaimable(DockerUsage::Part::images), 1'000'000'000);
    EXPECT_TRUE(cli.prune(DockerUsage::Part::buildCache));
    EXPECT_FALSE(cli.prune(DockerUsage::Part::images));
    EXPECT_TRUE(cli.prune(DockerUsage::Part::containers));
    // False alone would not show that volumes are refused, because the fake also exits with 1 for
    // unknown arguments. The call list below settles it: no volume command was ever run.
    EXPECT_FALSE(cli.prune(DockerUsage::Part::volumes));
    EXPECT_EQ(docker.calls(),
              (std::vector<std::string>{"system df --format {{json .}}", "builder prune --all --force",
                                        "image prune --all --force", "container prune --force"}));

    // The output is a valid row, so only the exit status can make this answer count as none. The
    // second name keeps its script and log apart from the first tool's.
    FakeTool failing(dir.path(), "docker2", {{"system df --format {{json .}}", df, 1}});
    EXPECT_EQ(DockerCLI{failing.path.native()}.usage(), std::nullopt);
    EXPECT_EQ(DockerCLI{(dir / "missing").native()}.usage(), std::nullopt);
    EXPECT_FALSE(DockerCLI{(dir / "missing").native()}.prune(DockerUsage::Part::images));
}

TEST(DockerCLI, FindsTheClientUnderHome) {
    TestSupport::TempDir home;
    auto places = DockerCLI::locations(home.path());
    ASSERT_EQ(places.size(), 5u);
    EXPECT_EQ(places[2], (home / ".orbstack/bin/docker").native());
    EXPECT_EQ(places[4], "/usr/bin/docker");
    // Only the OrbStack client (when no system-wide one exists on this machine).
    TestSupport::writeFile(home / ".orbstack/bin/docker", "#!/bin/sh\n");
    ::chmod((home / ".orbstack/bin/docker").c_str(), 0755);
    auto found = DockerCLI::find(home.path());
    ASSERT_TRUE(found);
    // The first two places are searched before the home folder. A client installed there would be
    // found first, so the exact path is compared only when neither is executable.
    bool systemClient = ::access(places[0].c_str(), X_OK) == 0 || ::access(places[1].c_str(), X_OK) == 0;
    if (!systemClient) {
        EXPECT_EQ(found->executable, places[2]);
    }
}

TEST(DockerCLI, ARowWithANulIsDamaged) {
    const std::string row = "{\"Type\":\"Images\",\"Size\":\"2GB\",\"Reclaimable\":\"1GB\"}";
    EXPECT_EQ(DockerCLI::parseUsage(row + "\n").lines.size(), 1u);
    // The text before the NUL is a complete row, so a reader that stopped at the NUL would accept
    // it. The byte is added as a one-character string because a NUL inside a literal would cut the
    // literal short.
    EXPECT_EQ(DockerCLI::parseUsage(row + std::string(1, '\0') + "junk\n").lines.size(), 0u);
}
