/*
 * Checks the parser that turns key file text into groups of key, locale and value, in the order
 * written. It is lenient: a line it cannot use is skipped and parsing goes on. Lookups with group
 * and first take the first match, and values stay as written until the caller passes them to
 * unescaped.
 */
#include "Platform/KeyFile.h"

#include <gtest/gtest.h>

using Platform::KeyFile;
using Entry = KeyFile::Entry;
using Group = KeyFile::Group;

TEST(KeyFile, ReadsGroupsAndKeysAndSkipsWhatIsNotALine) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<Group> groups;
    };
    // A line splits at its first '=', so "k=a=b" has the value "a=b". Comments and headers count
    // only from the first column: " #c=2" is a key named "#c", and " [B]=1" is a line whose key is
    // empty before its locale. An unclosed "[B" still ends group A, so that k=2 is not taken for
    // one of A's keys.
    const Case cases[] = {
        {"empty", "", {}},
        {"one group", "[A]\nk=v\n", {{"A", {{"k", "", "v"}}}}},
        {"no newline at the end", "[A]\nk=v", {{"A", {{"k", "", "v"}}}}},
        {"comments and blank lines", "# top\n\n[A]\n# k=hidden\n\nk=v\n\r\n", {{"A", {{"k", "", "v"}}}}},
        {"CRLF and spaces around key and value", "[A] \r\n  k \t=  v w \t\r\n", {{"A", {{"k", "", "v w"}}}}},
        {"keys before a group are skipped", "k=v\n[A]\nj=w\n", {{"A", {{"j", "", "w"}}}}},
        {"lines without '=' or with an empty key are skipped", "[A]\nnothing\n=v\n k\n", {{"A", {}}}},
        {"a value may hold '=' and be empty", "[A]\nk=a=b\nj=\n", {{"A", {{"k", "", "a=b"}, {"j", "", ""}}}}},
        {"duplicate keys are all kept in order",
         "[A]\nk=1\nk=2\n",
         {{"A", {{"k", "", "1"}, {"k", "", "2"}}}}},
        {"duplicate groups are kept apart",
         "[A]\nk=1\n[B]\n[A]\nk=2\n",
         {{"A", {{"k", "", "1"}}}, {"B", {}}, {"A", {{"k", "", "2"}}}}},
        {"locale keys",
         "[A]\nName=x\nName[de_CH@euro]=y\nName[]=z\n",
         {{"A", {{"Name", "", "x"}, {"Name", "de_CH@euro", "y"}, {"Name", "", "z"}}}}},
        {"a '[' that does not close the key is part of it", "[A]\nk[x=v\n", {{"A", {{"k[x", "", "v"}}}}},
        {"a header without ']' starts a group with no name",
         "[A]\nk=1\n[B\nk=2\n",
         {{"A", {{"k", "", "1"}}}, {"", {{"k", "", "2"}}}}},
        {"an indented '#' is no comment; a key of only a locale is skipped",
         "[A]\n #c=2\n [B]=1\n",
         {{"A", {{"#c", "", "2"}}}}},
        {"values keep their escapes as written", "[A]\nk=a\\sb\\\\n\n", {{"A", {{"k", "", "a\\sb\\\\n"}}}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeyFile::parse(c.text).groups, c.groups) << c.name;
    }
}

TEST(KeyFile, FindsTheFirstGroupAndKeyOfAName) {
    // Asking without a locale passes over name[de] and gives "a"; the second name and the second
    // Application group are out of reach of these lookups.
    const KeyFile file = KeyFile::parse("[Instance]\nname=i\n[Application]\nname[de]=d\nname=a\nname=b\n"
                                        "[Application]\nname=c\n");
    ASSERT_NE(file.group("Application"), nullptr);
    EXPECT_EQ(file.group("Application")->first("name"), "a");
    EXPECT_EQ(file.group("Application")->first("name", "de"), "d");
    EXPECT_EQ(file.group("Application")->first("runtime"), std::nullopt);
    EXPECT_EQ(file.group("Missing"), nullptr);
}

TEST(KeyFile, UndoesTheStringEscapes) {
    struct Case {
        const char* written;
        const char* meant;
    };
    // Escapes are undone once, from left to right: the three characters \\s become \s, not a
    // backslash and a space. A lone backslash at the end stays.
    const Case cases[] = {
        {"plain", "plain"},
        {"a\\sb", "a b"},
        {"a\\nb\\tc\\rd", "a\nb\tc\rd"},
        {"back\\\\slash", "back\\slash"},
        {"\\\\s", "\\s"},
        {"list\\;item", "list;item"},
        {"trailing\\", "trailing\\"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeyFile::unescaped(c.written), c.meant) << c.written;
    }
}
