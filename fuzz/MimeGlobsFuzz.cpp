// The shared MIME database's glob list.
#include "FuzzSupport.h"
#include "Platform/UniformTypes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto file = FuzzSupport::scratch() / "globs2";
    FuzzSupport::writeBytes(file, FuzzSupport::view(data, size));
    Platform::UniformTypeDatabase database(file);
    // The image family is asked for with every extension, "mov" and "zip" included, so the lookup
    // also runs with a family that need not suit the extension; the empty one must be survived as
    // well.
    for (const char* extension : {"png", "txt", "mov", "zip", "", "a"}) {
        if (auto type = database.typeForFilenameExtension(extension, Platform::TypeFamily::image)) {
            (void)type->conforms(Platform::TypeFamily::movie);
        }
        (void)database.typeForFilenameExtension(extension);
    }
    return 0;
}
