/*
 * Builds Hugging Face, LM Studio and Ollama stores in a temporary home and checks which models are
 * offered for cleanup. Models of the first two are whole folders, listed without a size. An Ollama
 * model is worked out from its manifest, which becomes the candidate's url, while the blobs no
 * other tag uses become its companions. find() joins both lists, measures what has no size yet,
 * drops empty models and sorts the largest first. Since Ollama tags share blobs, one manifest that
 * cannot be read empties the whole Ollama list.
 */
#include "Wrenbase/Rules/AIModelsFinder.h"
#include "Support/ChildProcess.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace Wrenbase;
using namespace TestSupport;

namespace {

std::vector<std::string> titles(const std::vector<CleanupCandidate>& candidates) {
    std::vector<std::string> result;
    for (const auto& candidate : candidates) {
        result.push_back(candidate.title.value_or("<none>"));
    }
    return result;
}

AIModelsFinder finder(const TempDir& home) {
    return AIModelsFinder{home.path(), FileScanner{}};
}

// manifest({"sha256:a"}) gives
// {"schemaVersion":2,"layers":[{"mediaType":"m","digest":"sha256:a"}]}; the config entry appears
// only when one is given. Nothing is escaped, so digests must not contain quotes or backslashes.
std::string manifest(const std::vector<std::string>& layerDigests, const std::string& config = "") {
    std::string json = "{\"schemaVersion\":2,";
    if (!config.empty()) {
        json += "\"config\":{\"digest\":\"" + config + "\"},";
    }
    json += "\"layers\":[";
    for (std::size_t i = 0; i < layerDigests.size(); ++i) {
        json += (i ? "," : "") + std::string("{\"mediaType\":\"m\",\"digest\":\"") + layerDigests[i] + "\"}";
    }
    return json + "]}";
}

// An Ollama store below `home` with blobs of the given sizes.
struct OllamaStore {
    std::filesystem::path models;
    explicit OllamaStore(const TempDir& home) : models(home / ".ollama/models") {}

    // Manifests write a digest with a colon, but the file name has a dash: "sha256:abc" is stored
    // as blobs/sha256-abc.
    void blob(const std::string& digest, std::size_t size) {
        std::string name = digest;
        std::replace(name.begin(), name.end(), ':', '-');
        writeFileOfSize(models / "blobs" / name, size);
    }
    // `relative` is the tag's path below the registry host, such as "library/chat/7b"; the last
    // part is the tag and the file itself is the manifest.
    void tag(const std::string& relative, const std::string& text) {
        writeFile(models / "manifests/registry.ollama.ai" / relative, text);
    }
};

} // namespace

TEST(AIModelsFinder, HuggingFaceAndLMStudioTitles) {
    TempDir home;
    const auto hub = home / ".cache/huggingface/hub";
    // Only the "models--" prefix counts, and each further "--" becomes a slash: "models--a--b--c"
    // is titled "a/b/c". Data sets and spaces live in the same folder but are not models.
    for (const char* name : {"models--acme--tiny-chat", "models--solo", "models--a--b--c",
                             "datasets--acme--set", "spaces--acme--demo"}) {
        std::filesystem::create_directories(hub / name);
    }
    // The prefix alone is not enough: a plain file is passed over, and so is the loose file beside
    // the LM Studio model below.
    writeFile(hub / "models--file-not-folder", "x");
    std::filesystem::create_directories(home / ".lmstudio/models/publisher/model");
    writeFile(home / ".lmstudio/models/publisher/loose.gguf", "x");

    auto listed = finder(home).huggingFaceAndLMStudioModels();
    std::vector<std::string> hubTitles, studioTitles;
    for (const auto& candidate : listed) {
        EXPECT_EQ(candidate.kind, CleanupKind::aiModels);
        EXPECT_EQ(candidate.cost, RebuildCost::redownload);
        // Listing does not measure anything; the sizes are filled in by find().
        EXPECT_EQ(candidate.bytes, 0);
        EXPECT_FALSE(candidate.preselected);
        EXPECT_TRUE(candidate.lastUsed);
        (candidate.url.native().find(".lmstudio") == std::string::npos ? hubTitles : studioTitles)
            .push_back(*candidate.title);
    }
    // Sorted here because the order in which a folder lists its entries is not defined.
    std::sort(hubTitles.begin(), hubTitles.end());
    EXPECT_EQ(hubTitles, (std::vector<std::string>{"a/b/c", "acme/tiny-chat", "solo"}));
    EXPECT_EQ(studioTitles, (std::vector<std::string>{"publisher/model"}));
    ASSERT_EQ(listed.size(), 4u);
    EXPECT_EQ(listed.back().title, "publisher/model"); // hub models first

    TempDir empty;
    EXPECT_TRUE(finder(empty).huggingFaceAndLMStudioModels().empty());
    EXPECT_TRUE(finder(empty).ollamaModels().empty());
}

TEST(AIModelsFinder, OllamaTitles) {
    struct Case {
        const char* path; // below the registry host folder
        const char* title;
    };
    // A path of exactly three parts reads as owner/model/tag, and the owner "library" is left out
    // of the title. With two or four parts the path is shown unchanged.
    const Case cases[] = {
        {"library/tinychat/7b", "tinychat:7b"},
        {"someone/tinychat/latest", "someone/tinychat:latest"},
        {"tinychat/latest", "tinychat/latest"},
        {"a/b/c/d", "a/b/c/d"},
    };
    for (const auto& c : cases) {
        TempDir home;
        OllamaStore store(home);
        store.blob("sha256:abc", 10000);
        store.tag(c.path, manifest({"sha256:abc"}));
        auto models = finder(home).ollamaModels();
        ASSERT_EQ(models.size(), 1u) << c.path;
        EXPECT_EQ(models[0].title, c.title);
        EXPECT_EQ(models[0].url, store.models / "manifests/registry.ollama.ai" / c.path);
        EXPECT_EQ(models[0].companions,
                  (std::vector<std::filesystem::path>{store.models / "blobs/sha256-abc"}));
        // Sizes are counted in allocated blocks, so the result may exceed the 10000 bytes written.
        EXPECT_GE(models[0].bytes, 10000);
        EXPECT_EQ(models[0].kind, CleanupKind::aiModels);
        EXPECT_TRUE(models[0].lastUsed);
    }
}

TEST(AIModelsFinder, OllamaOffersOnlyBlobsOfOneTag) {
    TempDir home;
    OllamaStore store(home);
    store.blob("sha256:shared", 40000);
    store.blob("sha256:config", 4000);
    store.blob("sha256:own", 20000);
    store.tag("library/chat/latest", manifest({"sha256:shared"}, "sha256:config"));
    // Both tags use the same layer and config, and the layer named twice here is still one blob.
    store.tag("library/chat/7b", manifest({"sha256:shared", "sha256:shared"}, "sha256:config"));

    // Two names of the same model: nothing is its own.
    EXPECT_TRUE(finder(home).ollamaModels().empty());

    // Now 7b has one blob of its own and is offered with just that one. The shared layer and the
    // config stay out of its companions, and "latest", which has nothing of its own, is not
    // offered.
    store.tag("library/chat/7b", manifest({"sha256:shared", "sha256:own"}, "sha256:config"));
    auto models = finder(home).ollamaModels();
    ASSERT_EQ(models.size(), 1u);
    EXPECT_EQ(models[0].title, "chat:7b");
    EXPECT_EQ(models[0].companions, (std::vector<std::filesystem::path>{store.models / "blobs/sha256-own"}));
    // st_blocks counts units of 512 bytes. The exact match shows that neither the shared blobs nor
    // the manifest file are added to the size.
    struct stat info {};
    ASSERT_EQ(::stat((store.models / "blobs/sha256-own").c_str(), &info), 0);
    EXPECT_EQ(models[0].bytes, static_cast<std::int64_t>(info.st_blocks) * 512);
}

TEST(AIModelsFinder, OllamaManifestsThatGiveNothing) {
    struct Case {
        const char* name;
        std::string text;
    };
    // In each case the tag is left without a single blob on disk, so there is nothing to free and
    // no candidate.
    const Case cases[] = {
        {"layers without digests", "{\"layers\":[{\"size\":1},{\"digest\":null}]}"},
        {"blobs missing", manifest({"sha256:gone"})},
        {"no layers at all", "{\"layers\":[]}"},
    };
    for (const auto& c : cases) {
        TempDir home;
        OllamaStore store(home);
        store.tag("library/m/1", c.text);
        EXPECT_TRUE(finder(home).ollamaModels().empty()) << c.name;
    }
}

// A manifest we cannot read may still use blobs that another tag seems to own alone: offering that tag would
// delete a model's data from under it, so the store offers nothing.
TEST(AIModelsFinder, OllamaUnreadableManifestOffersNothing) {
    struct Case {
        const char* name;
        std::string text;
    };
    // In the last two cases part of the text can be read, but it must not be used. Skipping just
    // the bad digest, or stopping at the NUL, would still leave "latest" with sha256:own to offer,
    // and stopping at the NUL would also miss the use of sha256:shared.
    const Case cases[] = {
        {"not JSON", "{ this is not json"},
        {"no layers key", "{\"config\":{\"digest\":\"sha256:shared\"}}"},
        {"layers of the wrong type", "{\"layers\":\"sha256:shared\"}"},
        {"digest of the wrong type", "{\"layers\":[{\"digest\":42}]}"},
        {"digest outside the blobs folder", manifest({"sha256:shared", "../../../Documents/thesis"})},
        {"a NUL after a manifest", manifest({}) + std::string(1, '\0') + manifest({"sha256:shared"})},
    };
    for (const auto& c : cases) {
        TempDir home;
        OllamaStore store(home);
        store.blob("sha256:shared", 40000);
        store.blob("sha256:own", 20000);
        store.tag("library/chat/latest", manifest({"sha256:shared", "sha256:own"}));
        // Proves that the intact store offers a model, so the empty result after the next step can
        // only come from the broken manifest.
        ASSERT_EQ(finder(home).ollamaModels().size(), 1u) << c.name;
        store.tag("library/chat/broken", c.text);
        EXPECT_TRUE(finder(home).ollamaModels().empty()) << c.name;
    }

    // A manifest folder that cannot be listed hides its manifests just the same.
    TempDir home;
    // Both tags use the one blob. If the folder of "other" were silently skipped, the blob would
    // seem to belong to "chat" alone and would be offered.
    OllamaStore store(home);
    store.blob("sha256:shared", 40000);
    store.tag("library/chat/latest", manifest({"sha256:shared"}));
    store.tag("library/other/latest", manifest({"sha256:shared"}));
    ::chmod(home.path().c_str(), 0755);
    ::chmod((store.models / "manifests/registry.ollama.ai/library/other").c_str(), 0);
    // Root can list a folder whatever its mode, so the check runs in a child process under an
    // unprivileged user; that is why the home folder was opened to others above. Exit code 0 means
    // nothing was offered, 1 that a model was, and 2 that the store could not be reached and the
    // result would prove nothing.
    auto status = exitCodeAsNobody([&] {
        // The rest of the store is readable to this user.
        if (::access((store.models / "manifests/registry.ollama.ai/library/chat/latest").c_str(), R_OK) !=
            0) {
            return 2;
        }
        return finder(home).ollamaModels().empty() ? 0 : 1;
    });
    // No status means that the child could not change its user, which says nothing about the
    // finder.
    if (!status) {
        GTEST_SKIP() << "cannot drop privileges here";
    }
    EXPECT_EQ(*status, 0);
}

TEST(AIModelsFinder, FindSizesDropsEmptyAndSortsLargestFirst) {
    TempDir home;
    const auto hub = home / ".cache/huggingface/hub";
    writeFileOfSize(hub / "models--acme--big/blobs/b1", 300000);
    writeFileOfSize(hub / "models--acme--small/blobs/b1", 30000);
    // Has no content, so its size is zero and find() leaves it out.
    std::filesystem::create_directories(hub / "models--acme--empty");
    writeFileOfSize(home / ".lmstudio/models/pub/mid/m.gguf", 100000);
    OllamaStore store(home);
    store.blob("sha256:one", 200000);
    store.tag("library/llama/1b", manifest({"sha256:one"}));

    // Without a given list find() looks for the Hugging Face and LM Studio models itself. The
    // sizes 300000, 200000, 100000 and 30000 mix the three stores, so the expected order can only
    // come from sorting.
    auto models = finder(home).find(std::nullopt, ScanReport{});
    EXPECT_EQ(titles(models), (std::vector<std::string>{"acme/big", "llama:1b", "pub/mid", "acme/small"}));
    for (std::size_t i = 1; i < models.size(); ++i) {
        EXPECT_GE(models[i - 1].bytes, models[i].bytes);
    }

    // A given list is used as it is.
    auto listed = finder(home).huggingFaceAndLMStudioModels();
    // Only acme/small is kept. The Ollama model still appears in the result, because the given
    // list replaces just the Hugging Face and LM Studio part; acme/big and pub/mid are not looked
    // up again.
    listed.erase(std::remove_if(listed.begin(), listed.end(),
                                [](const CleanupCandidate& c) { return c.title != "acme/small"; }),
                 listed.end());
    EXPECT_EQ(titles(finder(home).find(listed, ScanReport{})),
              (std::vector<std::string>{"llama:1b", "acme/small"}));

    TempDir empty;
    EXPECT_TRUE(finder(empty).find(std::nullopt, ScanReport{}).empty());
}

TEST(AIModelsFinder, EqualSizesKeepTheirDiscoveryOrder) {
    TempDir home;
    const auto hub = home / ".cache/huggingface/hub";
    writeFileOfSize(hub / "models--acme--one/m.bin", 20000);
    writeFileOfSize(hub / "models--acme--two/m.bin", 20000);
    writeFileOfSize(home / ".lmstudio/models/pub/three/m.bin", 20000);

    // The order of the two hub models depends on the file system, so the sorted result is compared
    // with this listing instead of with fixed titles.
    auto listed = finder(home).huggingFaceAndLMStudioModels();
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed.back().title, "pub/three");
    auto models = finder(home).find(std::nullopt, ScanReport{});
    ASSERT_EQ(models.size(), 3u);
    // The list is sorted by size, so equal first and last entries mean that all three are equal
    // and only a stable sort keeps the listing's order.
    EXPECT_EQ(models[0].bytes, models[2].bytes);
    EXPECT_EQ(titles(models), titles(listed));
}
