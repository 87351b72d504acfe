// Ollama manifests: two models in a store, one manifest from the input.
#include "FuzzSupport.h"
#include "Wrenbase/Rules/AIModelsFinder.h"

namespace {

// The store is built once per process: the static's initializer writes two blobs and a manifest
// that names both, and later inputs reuse them.
const std::filesystem::path& home() {
    static const std::filesystem::path folder = [] {
        auto home = FuzzSupport::scratch() / "home";
        auto models = home / ".ollama/models";
        FuzzSupport::writeBytes(models / "blobs/sha256-aaaa", "weights");
        FuzzSupport::writeBytes(models / "blobs/sha256-bbbb", "config");
        FuzzSupport::writeBytes(models / "manifests/registry.ollama.ai/library/other/latest",
                                R"({"config":{"digest":"sha256:bbbb"},"layers":[{"digest":"sha256:aaaa"}]})");
        return home;
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Only this manifest changes from input to input. It lies beside the one of `other`, so the
    // finder meets both in one store and the fuzzed one may name the same blobs.
    FuzzSupport::writeBytes(home() / ".ollama/models/manifests/registry.ollama.ai/library/model/latest",
                            FuzzSupport::view(data, size));
    Wrenbase::AIModelsFinder finder{home(), Wrenbase::FileScanner{}};
    (void)finder.ollamaModels();
    return 0;
}
