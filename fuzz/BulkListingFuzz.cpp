// The bulk listing decoder, walked the way the scanner walks a filled buffer.
#include "FuzzSupport.h"
#include "Wrenbase/Scan/BulkListing.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A copy of exactly the input's size, so reading past it is caught; aligned as the scanner's buffer is.
    std::vector<unsigned char> buffer(data, data + size);
    std::size_t position = 0;
    for (int record = 0; record < 64 && position + 4 <= buffer.size(); ++record) {
        std::uint32_t length = 0;
        std::memcpy(&length, buffer.data() + position, 4);
        auto entry = Wrenbase::BulkListing::decode(position + 4, buffer);
        if (entry && entry->name != nullptr) {
            (void)std::strlen(entry->name);
        }
        if (length == 0) {
            break;
        }
        position += length;
    }
    return 0;
}
