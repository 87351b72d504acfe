/*
 * Checks that paths are standardized by their text: "." and doubled slashes vanish, "/../a" stops
 * at the root, and "a/../../b" keeps its leading "..".
 */
#include "Platform/URLPaths.h"

#include <gtest/gtest.h>

TEST(URLPaths, StandardizesLexically) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"/a/./b/../c/", "/a/c"}, {"/../a", "/a"}, {"//a//b", "/a/b"}, {"/", "/"},
        {"a/../../b", "../b"},    {".", "."},      {"/a/b/..", "/a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Platform::standardizedPath(c.in).native(), c.out) << c.in;
    }
}
