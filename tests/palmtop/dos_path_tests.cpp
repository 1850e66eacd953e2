/*
 * Checks parsing of DOS paths against a default drive and per-drive current directories,
 * formatting a directory back, which file names may be created, and DOS wildcard matching.
 */
#include <gtest/gtest.h>

#include "palmtop/dos_mask.h"
#include "palmtop/dos_path.h"

namespace qel {
namespace {

using Names = std::vector<std::string>;

struct PathCase {
  const char* path;
  int drive;
  Names names;
};

TEST(ParseDosPath, ResolvesDrivesDirectoriesAndDots) {
  // Drives are indexed from 0 for A, so index 2 holds C's current directory and 3 holds D's.
  DriveDirectories current;
  current[2] = {"Apps", "Edit"};  // C:\Apps\Edit
  current[3] = {"dos"};           // D:\dos
  const PathCase cases[] = {
      {"c:\\_dat\\applst.dat", 2, {"_dat", "applst.dat"}},
      {"C:/_dat/applst.dat", 2, {"_dat", "applst.dat"}},
      {"edit.exe", 2, {"Apps", "Edit", "edit.exe"}},
      {"..\\notes.txt", 2, {"Apps", "notes.txt"}},
      {"\\", 2, {}},
      {"", 2, {"Apps", "Edit"}},
      {"d:command.com", 3, {"dos", "command.com"}},
      {"d:\\", 3, {}},
      {"c:\\..\\..\\x", 2, {"x"}},  // ".." stops at the drive's root
      {"..\\..\\..\\..\\x", 2, {"x"}},
      {"c:\\a\\.\\b\\\\c\\", 2, {"a", "b", "c"}},  // "." and empty names vanish
      {"a:\\system\\icons\\", 0, {"system", "icons"}},
  };
  for (const PathCase& c : cases) {
    // C, drive 2, is the default. Relative paths resolve against the current directory of their
    // drive, and an empty path gives that directory itself.
    const std::optional<DosPath> parsed = ParseDosPath(c.path, 2, current);
    ASSERT_TRUE(parsed) << c.path;
    EXPECT_EQ(parsed->drive, c.drive) << c.path;
    EXPECT_EQ(parsed->names, c.names) << c.path;
  }
}

// Only a letter before the colon names a drive; a digit or '[' makes the whole parse fail.
TEST(ParseDosPath, RefusesDrivesThatAreNoLetter) {
  const DriveDirectories current;
  EXPECT_FALSE(ParseDosPath("1:\\x", 2, current));
  EXPECT_FALSE(ParseDosPath("[:x", 2, current));
}

TEST(FormatDosDirectory, GivesRootOrBackslashedNames) {
  EXPECT_EQ(FormatDosDirectory({}), "\\");
  EXPECT_EQ(FormatDosDirectory({"APPS", "Edit"}), "\\APPS\\Edit");
}

TEST(IsCreatableDosName, RefusesWhatDosRefusesAndKeepsLongNames) {
  const std::pair<std::string_view, bool> cases[] = {
      {"applst.dat", true},
      {"Word Pro.icn", true},  // a blank DOS creates through its calls
      {"&Calcula.icn", true},
      {"QELCNV.$$$", true},
      {"a_very_long_file_name.text", true},  // the host palmtop keeps long names
      {"README", true},
      {"", false},
      {"a*b?.icn", false},
      {"a?.icn", false},
      {"a.b.c", false},
      {std::string_view("a\0b", 3), false},
      {"tab\there", false},
  };
  // Long names, blanks and '$' pass. An empty name, wildcards, a second dot and control bytes, NUL
  // among them, are refused.
  for (const auto& [name, creatable] : cases) {
    EXPECT_EQ(IsCreatableDosName(name), creatable) << name;
  }
  // Each of these reserved punctuation marks and control bytes, in the middle of a name, refuses
  // it; int{c} prints the byte as a number.
  for (const char c : std::string_view("\"/\\[]:|<>+=;,\x01\x1f")) {
    EXPECT_FALSE(IsCreatableDosName(std::string("ab") + c + ".txt")) << int{c};
  }
}

struct MaskCase {
  const char* mask;
  const char* name;
  bool matches;
};

TEST(MatchDosMask, FollowsDosWildcards) {
  const MaskCase cases[] = {
      {"*.*", "README", true},        {"*.*", "a.b.c", true},   {"*.ICN", "disk.icn", true},
      {"*.ICN", "disk.icns", false},  {"*.ICN", "icn", false},  {"?.txt", "a.txt", true},
      {"?.txt", "ab.txt", false},     {"A*B", "axxb", true},    {"A*B", "axxbc", false},
      {"*", "anything", true},        {"*", "", true},          {"EDIT.EXE", "edit.exe", true},
      {"EDIT.EXE", "edit.ex", false}, {"*a*a", "banana", true}, {"", "x", false},
  };
  // Matching ignores case, '?' takes exactly one character and '*' any run, even none. "*.*"
  // matches names with no dot or with several, and an empty mask matches nothing.
  for (const MaskCase& c : cases) {
    EXPECT_EQ(MatchDosMask(c.mask, c.name), c.matches) << c.mask << " " << c.name;
  }
}

}  // namespace
}  // namespace qel
