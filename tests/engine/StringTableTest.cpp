// The tab-separated text table: header, cells, escapes, comments, and the files it refuses.
#include <gtest/gtest.h>

#include "engine/resources/StringTable.h"

namespace {

using engine::StringTable;

TEST(StringTable, ReadsCellsByKeyAndColumn) {
  // The text starts with a byte order mark and a comment, mixes both kinds of line end and has a
  // blank line before the rows; none of these may become a key or a cell. The doubled backslashes
  // put the two characters \n into the file, which Parse turns into a line break.
  const auto t = StringTable::Parse(
      "\xEF\xBB\xBF# a comment\r\nkey\tzh\ten\r\n\ngreet\t你好\tHello\nlines\t一\\n二\tone\\ntwo\\\\\nempty\t空\t\n");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->columns(), (std::vector<std::string>{"zh", "en"}));
  EXPECT_EQ(t->keys(), (std::vector<std::string>{"greet", "lines", "empty"}));
  EXPECT_EQ(*t->Get("greet", t->Column("en")), "Hello");
  EXPECT_EQ(*t->Get("lines", t->Column("zh")), "一\n二");
  EXPECT_EQ(*t->Get("lines", t->Column("en")), "one\ntwo\\");
  // An empty cell is an empty string, while an unknown key or a column out of range gives null.
  EXPECT_EQ(*t->Get("empty", t->Column("en")), "");
  EXPECT_EQ(t->Get("missing", 0), nullptr);
  EXPECT_EQ(t->Get("greet", 2), nullptr);
  EXPECT_EQ(t->Column("fr"), -1);
}

TEST(StringTable, RefusesBrokenFiles) {
  // Pairs a text with a part of the expected error. Cell counts include the key, so "a\tb" has 2
  // cells.
  const std::pair<const char*, const char*> cases[] = {
      {"", "no header line"},
      {"name\tzh\n", "the header must name"},
      {"key\n", "the header must name"},
      {"key\tzh\ten\na\tb\n", "2 cells"},
      {"key\tzh\ten\na\tb\tc\td\n", "4 cells"},
      {"key\tzh\n\tx\n", "empty key"},
      {"key\tzh\na\tx\na\ty\n", "repeated"},
  };
  for (const auto& [text, why] : cases) {
    std::string error;
    EXPECT_FALSE(StringTable::Parse(text, &error)) << text;
    EXPECT_NE(error.find(why), std::string::npos) << text << ": " << error;
  }
}

}  // namespace
