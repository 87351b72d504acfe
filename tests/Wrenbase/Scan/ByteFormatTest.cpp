/*
 * Checks how byte counts turn into text, with tables that sit on the rounding edges of each unit.
 * Both tests share the Case type and differ in the locale they pass, which affects the decimal
 * separator but neither the unit nor the rounding.
 */
#include "Wrenbase/Scan/ByteFormat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using namespace Wrenbase;

namespace {

struct Case {
    std::int64_t bytes;
    const char* expected;
};

Locale english() {
    return Locale{"en_US", ".", 1};
}

Locale german() {
    return Locale{"de_DE", ",", 2};
}

} // namespace

TEST(ByteFormat, ChoosesUnitAndRoundsPerRow) {
    // The unit follows from the rounded value, so 1000 of a unit never shows: 999'499 is still
    // "999 KB", while 999'500 would round to 1000 KB and becomes "1 MB". Ties go by the exact
    // decimal value: 46.75 and 46.85 both give 46.8.
    const Case cases[] = {
        // Kilobytes: whole numbers, halves away from zero, never below 1 for a positive count.
        {0, "0 KB"},
        {-5, "0 KB"},
        {std::numeric_limits<std::int64_t>::min(), "0 KB"},
        {1, "1 KB"},
        {499, "1 KB"},
        {500, "1 KB"},
        {1'499, "1 KB"},
        {1'500, "2 KB"},
        {2'500, "3 KB"},
        {12'000, "12 KB"},
        {999'499, "999 KB"},
        // Megabytes: whole numbers, ties to even.
        {999'500, "1 MB"},
        {2'500'000, "2 MB"},
        {3'500'000, "4 MB"},
        {2'500'001, "3 MB"},
        {35'000'000, "35 MB"},
        {999'499'999, "999 MB"},
        // Gigabytes: one fraction digit, ties to even on the decimal value.
        {999'500'000, "1.0 GB"},
        {46'800'000'000, "46.8 GB"},
        {46'850'000'000, "46.8 GB"},
        {46'750'000'000, "46.8 GB"},
        {46'850'000'001, "46.9 GB"},
        {999'949'999'999, "999.9 GB"},
        // Terabytes: two fraction digits, no grouping.
        {999'950'000'000, "1.00 TB"},
        {1'250'000'000'000, "1.25 TB"},
        {1'005'000'000'000, "1.00 TB"},
        {1'015'000'000'000, "1.02 TB"},
        {1'234'500'000'000'000, "1234.50 TB"},
        {std::numeric_limits<std::int64_t>::max(), "9223372.04 TB"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ByteFormat::format(c.bytes, english()), c.expected) << c.bytes;
    }
}

TEST(ByteFormat, UsesTheLocalesDecimalSeparator) {
    // Kilobytes and megabytes have no fraction, so their rows must read the same as in English.
    const Case cases[] = {
        {46'800'000'000, "46,8 GB"},
        {999'950'000'000, "1,00 TB"},
        {1'234'500'000'000'000, "1234,50 TB"},
        {35'000'000, "35 MB"},
        {1'500, "2 KB"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ByteFormat::format(c.bytes, german()), c.expected) << c.bytes;
    }
}
