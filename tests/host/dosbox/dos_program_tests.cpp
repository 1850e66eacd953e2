/*
 * Checks how a DOS launch sorts a file by name and first bytes, and how it splits a command line
 * into the program's name and the tail passed to it.
 */
#include <gtest/gtest.h>

#include "host/dosbox/dos_program.h"

namespace qel {
namespace {

// The extension decides, case ignored, except that a file opening with "#!" or the ELF magic stays
// on the host; an extension seen only in a folder's name, as in "c:\apps.com\prog", counts for
// nothing.
TEST(DosProgramKind, ByExtensionUnlessTheFileStartsAsAHostExecutable) {
  struct Case {
    const char* name;
    std::string_view first_bytes;
    DosProgramKind kind;
  };
  const Case cases[] = {
      {"C:\\APPS\\EDIT.COM", "\xB4\x09", DosProgramKind::kProgram},
      {"c:\\apps\\edit.com", "MZ\x90\x00", DosProgramKind::kProgram},  // an EXE under .COM
      {"calc.exe", "MZ", DosProgramKind::kProgram},
      {"Calc.Exe", "ZM", DosProgramKind::kProgram},
      {"go.bat", "@echo off", DosProgramKind::kBatch},
      {"empty.bat", "", DosProgramKind::kBatch},
      {"c:\\dos.d\\run.bat", "echo", DosProgramKind::kBatch},
      // Host scripts and binaries keep running on the host, whatever their names.
      {"show.bat", "#!/bin/sh", DosProgramKind::kNotDos},
      {"command.com", "#!", DosProgramKind::kNotDos},
      {"tool.exe",
       "\x7f"
       "ELF",
       DosProgramKind::kNotDos},
      // DOS runs nothing else, not even an EXE image under another name.
      {"prog.dat", "MZ", DosProgramKind::kNotDos},
      {"c:\\apps.com\\prog", "\xB4", DosProgramKind::kNotDos},
      {"readme", "text", DosProgramKind::kNotDos},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DosProgramKindOf(c.name, c.first_bytes), c.kind) << c.name;
  }
}

// The name starts after any leading blanks and ends at the first blank or tab, which stays in the
// tail: "t.com  one" gives "  one", while "%", "<" and ">" pass through untouched.
TEST(DosCommandLine, TheTailIsAllAfterTheNameBlanksIncluded) {
  struct Case {
    const char* line;
    const char* program;
    const char* tail;
  };
  const Case cases[] = {
      {"c:\\apps\\t.com", "c:\\apps\\t.com", ""},
      {"c:\\apps\\t.com one", "c:\\apps\\t.com", " one"},
      {"t.com  one  two ", "t.com", "  one  two "},
      {"  t.com\tx", "t.com", "\tx"},
      {"t.com 50% <in >out", "t.com", " 50% <in >out"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    const DosCommandLine split = SplitDosCommandLine(c.line);
    EXPECT_EQ(split.program, c.program) << c.line;
    EXPECT_EQ(split.tail, c.tail) << c.line;
  }
}

}  // namespace
}  // namespace qel
