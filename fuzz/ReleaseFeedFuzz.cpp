// The release feed the software updater downloads.
#include "Spacewren/Updates/ReleaseFeed.h"
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray document(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    auto parsed = Spacewren::ReleaseFeed::parse(document);
    if (auto* releases = std::get_if<std::vector<Spacewren::Release>>(&parsed)) {
        // What the updater does next with a parsed feed.
        (void)Spacewren::ReleaseFeed::newest(*releases, QStringLiteral("0.1"));
        for (const auto& release : *releases) {
            (void)Spacewren::ReleaseFeed::isAllowed(release.download);
        }
    }
    return 0;
}
