#pragma once

#include "Wrenbase/Scan/CleanupCandidate.h"
#include "Wrenbase/Scan/FileScanner.h"
#include "Wrenbase/Scan/ScanReport.h"

#include <filesystem>
#include <optional>
#include <stop_token>
#include <vector>

namespace Wrenbase {

// The local model stores of three AI tools in the home folder (Hugging Face hub cache, LM Studio, Ollama):
// one candidate per downloaded model, to be downloaded again if needed, never preselected.
struct AIModelsFinder {
    std::filesystem::path home;
    FileScanner scanner;

    // The Hugging Face models, then the LM Studio models, unsized. Never fails.
    std::vector<CleanupCandidate> huggingFaceAndLMStudioModels() const;

    // The Ollama models, each sized by the blobs that no other model uses. None at all when any manifest of
    // the store cannot be read or decoded: its blobs might be shared with a model that looks like their only
    // user.
    std::vector<CleanupCandidate> ollamaModels() const;

    // All three stores' models, largest first: `listed` (or the folder models listed now) sized against
    // `report`, then the Ollama models. Throws only what the sizing throws (Cancelled).
    std::vector<CleanupCandidate> find(const std::optional<std::vector<CleanupCandidate>>& listed,
                                       const ScanReport& report, std::stop_token token = {}) const;

  private:
    struct OllamaManifest;
};

} // namespace Wrenbase
