/*
 * Hashes a file identity from inode and device together, since inode numbers repeat between
 * volumes; the unsigned arithmetic wraps on overflow.
 */
#include "Wrenbase/Scan/FileIdentity.h"

std::size_t
std::hash<Wrenbase::FileIdentity>::operator()(const Wrenbase::FileIdentity& identity) const noexcept {
    std::uint64_t h = identity.inode * 0x9e3779b97f4a7c15ULL;
    h ^= identity.device + 0x632be59bd9b4e019ULL + (h << 6) + (h >> 2);
    return static_cast<std::size_t>(h);
}
