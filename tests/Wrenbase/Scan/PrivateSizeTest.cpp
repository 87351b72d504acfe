/*
 * Checks what is read about the private size and the attributes of a file. read() has to give
 * nothing where no private size is reported. getAttributes returns 0 or -1 and writes its reply
 * into the caller's buffer, which the tests take apart by byte offset. The last test pins down
 * when two sets of clone facts are equal.
 */
#include "Wrenbase/Scan/PrivateSize.h"
#include "Support/TempDir.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace Wrenbase;
using namespace TestSupport;
namespace P = Platform;

namespace {

// The request of the duplicate search's clone facts.
P::attrlist cloneRequest() {
    P::attrlist list;
    // Asking for the returned set makes the reply say which of the requested attributes it really
    // carries.
    list.commonattr = P::ATTR_CMN_RETURNED_ATTRS;
    list.forkattr = P::ATTR_CMNEXT_PRIVATESIZE | P::ATTR_CMNEXT_CLONEID | P::ATTR_CMNEXT_EXT_FLAGS |
                    P::ATTR_CMNEXT_CLONE_REFCNT;
    return list;
}

} // namespace

TEST(PrivateSize, ReadIsAbsentWhereNothingIsReported) {
    TempDir dir;
    writeFileOfSize(dir / "file", 20000);
    std::filesystem::create_symlink(dir / "file", dir / "link");
    struct Case {
        const char* what;
        const char* path;
    };
    // The table holds bare pointers, so the strings need names of their own; c_str() of a
    // temporary would dangle by the time the loop runs.
    std::string missing = (dir / "missing").native();
    std::string file = (dir / "file").native();
    std::string link = (dir / "link").native();
    // This machine's temporary folder has no clones, so it reports no private sizes at all.
    const Case cases[] = {
        {"no path", nullptr},
        {"missing file", missing.c_str()},
        {"file on a volume without clones", file.c_str()},
        {"symbolic link", link.c_str()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(PrivateSize::read(c.path));
    }
}

TEST(PrivateSize, GetAttributesWithoutPathLeavesTheBufferAlone) {
    // The filler byte makes a stray write visible, which a zeroed buffer could hide.
    std::vector<unsigned char> buffer(52, 0xAB);
    EXPECT_EQ(PrivateSize::getAttributes(nullptr, cloneRequest(), buffer), -1);
    EXPECT_EQ(buffer, std::vector<unsigned char>(52, 0xAB));
}

TEST(PrivateSize, GetAttributesFillsTheFixedReply) {
    TempDir dir;
    writeFileOfSize(dir / "file", 20000);
    std::vector<unsigned char> buffer(52, 0);
    ASSERT_EQ(PrivateSize::getAttributes((dir / "file").c_str(), cloneRequest(), buffer), 0);
    std::uint32_t length = 0;
    // The reply begins with its own length, and that length counts these 4 bytes too: 52 is the
    // full size of the buffer.
    std::memcpy(&length, buffer.data(), 4);
    EXPECT_EQ(length, 52u);
    P::attribute_set_t set;
    // The returned set follows the 4-byte length. Of the bits under the mask below, only the one
    // for the flags may be set.
    std::memcpy(&set, buffer.data() + 4, sizeof(set));
    // Clone identifiers and reference counts are never known here: no clone facts.
    EXPECT_EQ(set.forkattr & 0x1308u, P::ATTR_CMNEXT_EXT_FLAGS);

    EXPECT_EQ(PrivateSize::getAttributes((dir / "missing").c_str(), cloneRequest(), buffer), -1);
}

TEST(PrivateSize, GetAttributesDoesNotFollowALink) {
    TempDir dir;
    writeFile(dir / "file", "x");
    std::filesystem::create_symlink(dir / "file", dir / "link");
    P::attrlist list;
    list.commonattr = P::ATTR_CMN_RETURNED_ATTRS | P::ATTR_CMN_OBJTYPE;
    std::vector<unsigned char> buffer(32, 0);
    ASSERT_EQ(PrivateSize::getAttributes((dir / "link").c_str(), list, buffer), 0);
    std::uint32_t type = 0;
    // The type comes after the 4 bytes of length and the returned set, which ends at byte 24. VLNK
    // shows that the link was examined, not the regular file it points to.
    std::memcpy(&type, buffer.data() + 24, 4);
    EXPECT_EQ(type, P::VLNK);
}

TEST(PrivateSize, ClonesAreEqualOnlyInEveryField) {
    const PrivateSize::Clone base{4096, 7, 2, true};
    struct Case {
        const char* what;
        PrivateSize::Clone other;
        bool equal;
    };
    // Each unequal row changes one field of the base, so a field left out of the comparison fails
    // its own row only.
    const Case cases[] = {
        {"same", {4096, 7, 2, true}, true},         {"private bytes", {4097, 7, 2, true}, false},
        {"identifier", {4096, 8, 2, true}, false},  {"reference count", {4096, 7, 3, true}, false},
        {"shares all", {4096, 7, 2, false}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(base == c.other, c.equal);
    }
}
