/*
 * Lists the downloaded models of Hugging Face, LM Studio and Ollama as cleanup candidates. The
 * folder models of the first two start at zero bytes and are sized by the scanner in `find`, while
 * Ollama models arrive already sized, because their bytes lie in blobs that several manifests can
 * share. For Ollama the manifests are walked, read and decoded first, then the uses of each digest
 * are counted, and only then are candidates built, since a blob's only user is not known until the
 * last manifest is seen. A failure in the earlier steps empties the Ollama list but leaves the
 * other stores' models in place.
 */
#include "Wrenbase/Rules/AIModelsFinder.h"

#include "Platform/DirectoryEnumerator.h"
#include "Platform/FileRead.h"
#include "Wrenbase/Scan/PathUtils.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sys/stat.h>

namespace Wrenbase {

// One Ollama manifest: the digests of its config and layers.
struct AIModelsFinder::OllamaManifest {
    struct Layer {
        // Absent when the manifest gives none; such a layer is accepted but adds no blob to the
        // count.
        std::optional<std::string> digest;
    };
    // Has the same shape as a layer, and its digest names a blob in the same folder, so it is
    // counted along with the layers.
    std::optional<Layer> config;
    std::vector<Layer> layers;

    // Absent when the text is not a manifest (not JSON, no "layers" list, or a value of the wrong type).
    static std::optional<OllamaManifest> decode(const std::string& text);
};

namespace {

// The cap handed to the reader for one manifest, 4 MiB. A manifest the reader returns no text for
// empties the whole Ollama list.
constexpr std::size_t manifestSizeLimit = 4 * 1024 * 1024;

std::optional<Date> modificationDate(const std::filesystem::path& url) {
    struct statx info {};
    // A link's own date is read, not its target's. The mask is checked as well, because statx can
    // succeed without filling in a field the file system does not supply.
    if (::statx(AT_FDCWD, url.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_MTIME, &info) != 0 ||
        !(info.stx_mask & STATX_MTIME)) {
        return std::nullopt;
    }
    return dateFromTimespec(info.stx_mtime.tv_sec, info.stx_mtime.tv_nsec);
}

std::int64_t allocatedSize(const std::filesystem::path& url) {
    struct statx info {};
    if (::statx(AT_FDCWD, url.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_BLOCKS, &info) != 0 ||
        !(info.stx_mask & STATX_BLOCKS)) {
        return 0;
    }
    // statx counts blocks in units of 512 bytes whatever the file system's own block size, so 8
    // blocks are 4096 bytes. A blob that cannot be examined counts as 0 above and adds nothing to
    // its model.
    return static_cast<std::int64_t>(info.stx_blocks) * 512;
}

CleanupCandidate modelCandidate(const std::filesystem::path& url, std::int64_t bytes, std::string title,
                                std::vector<std::filesystem::path> companions = {}) {
    return CleanupCandidate(url, bytes, CleanupKind::aiModels, RebuildCost::redownload, modificationDate(url),
                            std::nullopt, false, std::move(title), std::move(companions));
}

// The blob file name of a digest ("sha256:abc" is "sha256-abc"); absent when the digest would name anything
// but a file directly inside the blobs folder.
std::optional<std::string> blobName(const std::string& digest) {
    std::string name = digest;
    std::replace(name.begin(), name.end(), ':', '-');
    // A slash would lead out of the blobs folder, and a leading one would make the path join drop
    // that folder altogether. A NUL would cut the path short in system calls.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    return name;
}

// Every regular file below `folder`, hidden ones included. False when some folder of the tree cannot be
// listed, lies too deep or holds something other than files and folders: a manifest might be hiding there.
bool collectFiles(const std::string& folder, std::vector<std::string>& files) {
    constexpr std::size_t maxDepth = 64;
    Platform::DirectoryEnumerator::Options options;
    options.stopsOnError = true;
    options.valuesMask = STATX_TYPE;
    Platform::DirectoryEnumerator walker(folder, options);
    while (const auto* item = walker.next()) {
        if (item->type == DT_REG) {
            // Files are taken at whatever level they are met; the depth limit below applies to
            // folders only.
            files.push_back(item->path);
        } else if (item->type != DT_DIR || item->level > maxDepth) {
            return false;
        }
    }
    // The loop ends the same way after a full walk and after an error, so the error has to be
    // asked for.
    return !walker.hadError();
}

} // namespace

std::optional<AIModelsFinder::OllamaManifest>
AIModelsFinder::OllamaManifest::decode(const std::string& text) {
    // The JSON reader stops at a NUL and keeps what came before it; no valid manifest holds one.
    if (text.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    // With exceptions turned off, malformed text gives a discarded value instead of a throw.
    nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        return std::nullopt;
    }
    auto layer = [](const nlohmann::json& value) -> std::optional<Layer> {
        if (!value.is_object()) {
            return std::nullopt;
        }
        Layer decoded;
        auto digest = value.find("digest");
        // A missing or null digest is accepted, but one of another type rejects the whole
        // manifest.
        if (digest != value.end() && !digest->is_null()) {
            if (!digest->is_string()) {
                return std::nullopt;
            }
            decoded.digest = digest->get<std::string>();
        }
        return decoded;
    };
    OllamaManifest manifest;
    auto layers = json.find("layers");
    if (layers == json.end() || !layers->is_array()) {
        return std::nullopt;
    }
    for (const auto& value : *layers) {
        auto decoded = layer(value);
        // Skipping just the bad layer would hide a blob's use from the counts, and the blob could
        // then look unshared.
        if (!decoded) {
            return std::nullopt;
        }
        manifest.layers.push_back(std::move(*decoded));
    }
    auto config = json.find("config");
    if (config != json.end() && !config->is_null()) {
        auto decoded = layer(*config);
        if (!decoded) {
            return std::nullopt;
        }
        manifest.config = std::move(decoded);
    }
    return manifest;
}

std::vector<CleanupCandidate> AIModelsFinder::huggingFaceAndLMStudioModels() const {
    std::vector<CleanupCandidate> models;
    for (const auto& folder : PathUtils::childrenWithKeys(home / ".cache/huggingface/hub")) {
        const std::string name = folder.filename().native();
        if (!name.starts_with("models--")) {
            continue;
        }
        // Drops the 8 characters of "models--", then turns each "--" into a slash:
        // "models--org--name" becomes "org/name".
        std::string title = name.substr(8);
        for (std::size_t at = title.find("--"); at != std::string::npos; at = title.find("--", at + 1)) {
            title.replace(at, 2, "/");
        }
        models.push_back(modelCandidate(folder, 0, std::move(title)));
    }
    // Models lie two levels down, as publisher/model, and the title keeps both names.
    for (const auto& publisher : PathUtils::childrenWithKeys(home / ".lmstudio/models")) {
        for (const auto& model : PathUtils::childrenWithKeys(publisher)) {
            models.push_back(
                modelCandidate(model, 0, publisher.filename().native() + "/" + model.filename().native()));
        }
    }
    return models;
}

std::vector<CleanupCandidate> AIModelsFinder::ollamaModels() const {
    const std::filesystem::path models = home / ".ollama/models";
    std::string root = (models / "manifests").native();
    {
        char resolved[PATH_MAX];
        // Done before the walk, so that the paths collected and the component count used for
        // titles start from the same root. If it fails, the path stays as it was and the check
        // below decides.
        if (::realpath(root.c_str(), resolved) != nullptr) {
            root = resolved;
        }
    }
    struct stat rootInfo {};
    if (::stat(root.c_str(), &rootInfo) != 0 || !S_ISDIR(rootInfo.st_mode)) {
        return {};
    }
    std::vector<std::string> files;
    if (!collectFiles(root, files)) {
        return {};
    }
    // Gives a fixed order whatever order the directories are read in.
    std::sort(files.begin(), files.end());

    // A manifest that cannot be read might still use blobs that another one seems to own alone: offer
    // nothing.
    std::vector<std::pair<std::filesystem::path, std::vector<std::string>>> manifests;
    for (const auto& file : files) {
        std::optional<std::string> text = Platform::readRegularFile(file, manifestSizeLimit);
        if (!text) {
            return {};
        }
        std::optional<OllamaManifest> manifest = OllamaManifest::decode(*text);
        if (!manifest) {
            return {};
        }
        std::vector<std::string> digests;
        for (const auto& layer : manifest->layers) {
            if (layer.digest) {
                digests.push_back(*layer.digest);
            }
        }
        if (manifest->config && manifest->config->digest) {
            digests.push_back(*manifest->config->digest);
        }
        for (const auto& digest : digests) {
            // The blob paths built further down dereference `blobName` without a check and rely on
            // this one.
            if (!blobName(digest)) {
                return {};
            }
        }
        // A digest named twice in one manifest must count once, or it would look shared with
        // another model. Sorting comes first because `unique` removes only neighbouring
        // duplicates.
        std::sort(digests.begin(), digests.end());
        digests.erase(std::unique(digests.begin(), digests.end()), digests.end());
        manifests.emplace_back(file, std::move(digests));
    }

    // The number of manifests that name each digest. If two manifests name A and one of them also
    // names B, A has 2 and B has 1, so only B can be offered.
    std::map<std::string, int> useCounts;
    for (const auto& [file, digests] : manifests) {
        for (const auto& digest : digests) {
            ++useCounts[digest];
        }
    }

    // The folder below the root (one per registry host) is not part of a title.
    const std::filesystem::path rootPath(root);
    // For "/home/u/.ollama/models/manifests" the root has 6 components, counting "/", and the host
    // folder makes 7. The title of ".../HOST/library/llama3/8b" therefore starts at index 7, with
    // "library".
    const auto base = static_cast<std::size_t>(std::distance(rootPath.begin(), rootPath.end())) + 1;
    std::vector<CleanupCandidate> candidates;
    for (const auto& [file, digests] : manifests) {
        std::vector<std::filesystem::path> blobs;
        std::int64_t bytes = 0;
        for (const auto& digest : digests) {
            if (useCounts[digest] != 1) {
                continue;
            }
            std::filesystem::path blob = models / "blobs" / *blobName(digest);
            bytes += allocatedSize(blob);
            blobs.push_back(std::move(blob));
        }
        // Nothing would be freed when the blobs are all shared or missing, so the model is not
        // offered.
        if (bytes <= 0) {
            continue;
        }
        std::vector<std::string> rest;
        std::size_t index = 0;
        for (const auto& component : file) {
            if (index++ >= base) {
                rest.push_back(component.native());
            }
        }
        std::string title;
        // "library/llama3/8b" becomes "llama3:8b" and "alice/tool/v1" becomes "alice/tool:v1". A
        // path of another length is joined with slashes as it is.
        if (rest.size() == 3) {
            title = rest[0] == "library" ? rest[1] + ":" + rest[2] : rest[0] + "/" + rest[1] + ":" + rest[2];
        } else {
            for (std::size_t i = 0; i < rest.size(); ++i) {
                title += (i == 0 ? "" : "/") + rest[i];
            }
        }
        std::sort(blobs.begin(), blobs.end());
        // The manifest is the candidate's own path and its unshared blobs are the companions,
        // while `bytes` counts the blobs alone.
        candidates.push_back(modelCandidate(file, bytes, std::move(title), std::move(blobs)));
    }
    return candidates;
}

std::vector<CleanupCandidate> AIModelsFinder::find(const std::optional<std::vector<CleanupCandidate>>& listed,
                                                   const ScanReport& report, std::stop_token token) const {
    std::vector<CleanupCandidate> candidates = listed ? *listed : huggingFaceAndLMStudioModels();
    std::vector<CleanupCandidate> models =
        scanner.measure(candidates, report, std::chrono::system_clock::now(), token);
    // Added after the measuring, so the sizes worked out per blob are kept.
    for (auto& model : ollamaModels()) {
        models.push_back(std::move(model));
    }
    // Stable, so models of equal size keep their order, with the measured ones ahead of Ollama's.
    std::stable_sort(models.begin(), models.end(),
                     [](const CleanupCandidate& a, const CleanupCandidate& b) { return a.bytes > b.bytes; });
    return models;
}

} // namespace Wrenbase
