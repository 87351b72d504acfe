/*
 * Checks the SHA-256 hasher against known digests, and that copying or assigning one carries over
 * the input taken so far. Text goes in through feed, and finalize gives the digest, which hex
 * turns into the lower-case form the expectations use.
 */
#include "Platform/SHA256.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string hex(const Platform::SHA256::Digest& digest) {
    std::string text;
    for (unsigned char byte : digest) {
        // Two digits and the terminator that snprintf writes.
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", byte);
        text += pair;
    }
    return text;
}

void feed(Platform::SHA256& sha, const std::string& text) {
    sha.update(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

} // namespace

TEST(SHA256, PublishedDigests) {
    struct Case {
        std::string text;
        const char* digest;
    };
    // The last text has 56 bytes. With the padding byte and the 8-byte length it passes 64, so the
    // padding spills into a second block.
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    };
    for (const Case& c : cases) {
        Platform::SHA256 sha;
        feed(sha, c.text);
        EXPECT_EQ(hex(sha.finalize()), c.digest) << '"' << c.text << '"';
    }
}

// After the copy the two hashers must share nothing: one goes on to "abc", the other to "abd".
TEST(SHA256, ACopyCarriesOnFromTheStateItWasTakenAt) {
    Platform::SHA256 shared;
    feed(shared, "ab");
    Platform::SHA256 copy(shared);
    feed(shared, "c");
    feed(copy, "d");
    EXPECT_EQ(hex(shared.finalize()), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

    Platform::SHA256 whole;
    feed(whole, "abd");
    EXPECT_EQ(hex(copy.finalize()), hex(whole.finalize()));

    Platform::SHA256 assigned;
    feed(assigned, "something else");
    Platform::SHA256 source;
    feed(source, "ab");
    // Assignment must drop what was fed before, or the digest would still include "something
    // else".
    assigned = source;
    feed(assigned, "c");
    EXPECT_EQ(hex(assigned.finalize()), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}
