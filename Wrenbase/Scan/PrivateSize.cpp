/*
 * Asks for attributes of one file by path: read decodes a single figure from a small fixed reply,
 * while getAttributes leaves the raw reply for its caller to decode.
 */
#include "Wrenbase/Scan/PrivateSize.h"

#include <cstring>

namespace Wrenbase::PrivateSize {

std::optional<std::int64_t> read(const char* path) {
    if (path == nullptr) {
        return std::nullopt;
    }
    Platform::attrlist list;
    list.forkattr = Platform::ATTR_CMNEXT_PRIVATESIZE;
    unsigned char reply[16] = {};
    if (Platform::getattrlist(path, &list, reply, sizeof(reply),
                              Platform::FSOPT_NOFOLLOW | Platform::FSOPT_ATTR_CMN_EXTENDED) != 0) {
        return std::nullopt;
    }
    std::uint32_t length = 0;
    std::memcpy(&length, reply, sizeof(length));
    // The reply is a four-byte length followed by an eight-byte size, so anything below 4 + 8 = 12
    // holds no complete size.
    if (length < 12) {
        return std::nullopt;
    }
    std::int64_t bytes = 0;
    // Copied bytewise because offset 4 is not aligned for a 64-bit integer.
    std::memcpy(&bytes, reply + 4, sizeof(bytes));
    return bytes;
}

int getAttributes(const char* path, Platform::attrlist attributes, std::vector<unsigned char>& buffer) {
    if (path == nullptr) {
        return -1;
    }
    return Platform::getattrlist(path, &attributes, buffer.data(), buffer.size(),
                                 Platform::FSOPT_NOFOLLOW | Platform::FSOPT_PACK_INVAL_ATTRS |
                                     Platform::FSOPT_ATTR_CMN_EXTENDED);
}

} // namespace Wrenbase::PrivateSize
