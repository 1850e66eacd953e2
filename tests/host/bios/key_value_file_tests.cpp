#include "host/bios/key_value_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace qel {
namespace {

// A key is the text before a line's first "=", with the blanks around it
// (spaces, tabs, a carriage return) left out; its value is the text after,
// trimmed the same way. The last line of a key wins.
TEST(KeyValueFileTest, FindsAKeyByTheTextBeforeTheFirstEquals) {
  struct Case {
    const char* what;
    const char* text;
    const char* key;
    std::optional<std::string> value;
  };
  const Case cases[] = {
      {"plain", "zoom=81\n", "zoom", "81"},
      {"blanks around both", " \tzoom \t= 81 \r\n", "zoom", "81"},
      {"CR LF lines", "volume=2\r\nzoom=80\r\n", "zoom", "80"},
      {"a longer key is another key", "zoomed=1\n", "zoom", std::nullopt},
      {"a shorter key is another key", "zoo=1\n", "zoom", std::nullopt},
      {"a word after the key", "zoom x=1\n", "zoom", std::nullopt},
      {"no equals sign", "zoom\n", "zoom", std::nullopt},
      {"the key only after the first equals", "note=zoom=1\n", "zoom", std::nullopt},
      {"an equals sign in the value", "note=a=b\n", "note", "a=b"},
      {"the last line wins", "volume=1\nvolume=3\n", "volume", "3"},
      {"a comment line", "# zoom=81\n", "zoom", std::nullopt},
      {"an empty value", "zoom=\n", "zoom", ""},
      {"the empty key", " = x\n", "", "x"},
      {"a key with an equals sign is none", "a=b=c\n", "a=b", std::nullopt},
      {"no last line end", "zoom=82", "zoom", "82"},
      {"a blank inside the key", "zo om = 1\n", "zo om", "1"},
      {"a key asked with a blank after it", "zoom =3\n", "zoom ", "3"},
      {"a key asked with a blank after it, none in the file", "zoom=3\n", "zoom ", std::nullopt},
      {"a key asked with a blank before it", " zoom=3\n", " zoom", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeyValueFile::Parse(c.text).Get(c.key), c.value) << c.what;
  }
}

TEST(KeyValueFileTest, SetReplacesTheLastLineOfTheKeyOrAddsOne) {
  KeyValueFile file = KeyValueFile::Parse("# mine\nzoom=80\nvolume = 1\nzoom = 81\n");
  file.Set("zoom", "82");
  file.Set("volume", "2");
  file.Set("graphics", "1");
  EXPECT_EQ(file.Text(), "# mine\nzoom=80\nvolume=2\nzoom=82\ngraphics=1\n");
  // The lines set are found as those read.
  EXPECT_EQ(file.Get("zoom"), "82");
  EXPECT_EQ(file.Get("volume"), "2");
  EXPECT_EQ(file.Get("graphics"), "1");
  EXPECT_TRUE(file.Holds("graphics", "1"));
  EXPECT_FALSE(file.Holds("graphics", "0"));
  EXPECT_FALSE(file.Holds("mine", ""));
}

}  // namespace
}  // namespace qel
