#pragma once
// A launcher on the fake machine with a list file of named applications, for
// the operations that change the list. The keyboard keeps a copy of the
// screen at every key read, so a test can see what a box showed while it
// waited.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "applist/list_file.h"
#include "palmtop/bytes.h"
#include "shell/list_commands.h"
#include "tests/support/fake_machine.h"

namespace qel::testing {

inline constexpr const char* kListPath = "c:\\_dat\\applst.dat";

class WatchingKeys : public KeyQueue {
 public:
  explicit WatchingKeys(Framebuffer& frame) : frame_(frame) {}
  KeyCode ReadKey() override {
    seen.push_back(frame_);
    return KeyQueue::ReadKey();
  }
  std::vector<Framebuffer> seen;  // the screen as each read found it

 private:
  Framebuffer& frame_;
};

// A record as the file holds it: the name, a path made from it, options
// 'S' and off, and `marker` as the first icon byte so records can be told
// apart byte for byte.
inline std::vector<uint8_t> RecordBytes(std::string_view name, uint8_t marker) {
  std::vector<uint8_t> bytes(record::kSize, 0);
  std::copy(name.begin(), name.end(), bytes.begin());
  const std::string path = "c:\\bin\\p" + std::to_string(marker) + ".exe";
  std::copy(path.begin(), path.end(), bytes.begin() + record::kPathOffset);
  const uint8_t options[] = {0, 'S', 'C', 'F', 'P', 'R', 'E', 0, 1};
  std::copy(std::begin(options), std::end(options), bytes.begin() + record::kHelpEnabled);
  bytes[record::kIconOffset] = marker;
  return bytes;
}

inline std::vector<uint8_t> ListFile(const std::vector<std::vector<uint8_t>>& records) {
  std::vector<uint8_t> bytes(list_header::kSize, 0);
  std::copy(kListMagic.begin(), kListMagic.end(), bytes.begin());
  PutU16(bytes, list_header::kCountOffset, static_cast<uint16_t>(records.size()));
  for (const auto& record : records) bytes.insert(bytes.end(), record.begin(), record.end());
  return bytes;
}

// DOS that can be told to refuse deleting files (a read-only list file), and
// that keeps the screen as it stood when each file was created, to see what
// an operation showed up to its save.
class StubbornDos : public FakeDos {
 public:
  explicit StubbornDos(const Framebuffer& screen) : screen_(screen) {}
  bool refuse_delete = false;
  std::vector<Framebuffer> at_create;
  bool Delete(std::string_view path) override { return !refuse_delete && FakeDos::Delete(path); }
  int Create(std::string_view path) override {
    at_create.push_back(screen_);
    return FakeDos::Create(path);
  }

 private:
  const Framebuffer& screen_;
};

class ListChangeTest : public ::testing::Test {
 protected:
  ListChangeTest() {
    dos.AddDirectory("c:\\_dat");
    EXPECT_TRUE(InitAppList(memory, launcher.list));
  }

  // Writes a list file of these names (record i with marker i) and loads it.
  void UseList(const std::vector<std::string>& names) {
    std::vector<std::vector<uint8_t>> records;
    for (size_t i = 0; i < names.size(); ++i) {
      records.push_back(RecordBytes(names[i], static_cast<uint8_t>(i)));
    }
    dos.SetFile(kListPath, ListFile(records));
    ASSERT_EQ(LoadAppList(launcher), ListResult::kDone);
    RebuildLetterTable(launcher);
  }

  std::vector<uint8_t> FileBytes() const { return dos.File(kListPath); }
  int FileCount() const {
    const auto bytes = FileBytes();
    return bytes.size() < list_header::kSize ? -1 : GetI16(bytes, list_header::kCountOffset);
  }
  // The record bytes of the file, in file order.
  std::vector<std::vector<uint8_t>> FileRecords() const {
    const auto bytes = FileBytes();
    std::vector<std::vector<uint8_t>> records;
    for (size_t at = list_header::kSize; at + record::kSize <= bytes.size(); at += record::kSize) {
      records.emplace_back(bytes.begin() + static_cast<long>(at),
                           bytes.begin() + static_cast<long>(at + record::kSize));
    }
    return records;
  }
  std::vector<std::string> FileNames() const {
    std::vector<std::string> names;
    for (const auto& record : FileRecords()) {
      names.emplace_back(GetText(std::span<const uint8_t>(record).first(record::kNameSize)));
    }
    return names;
  }
  std::vector<std::string> MemoryNames() const {
    std::vector<std::string> names;
    for (int i = 0; i < launcher.list.count; ++i) names.emplace_back(launcher.list.at(i).name());
    return names;
  }
  // The letter table the list in memory should have.
  LetterTable ExpectedLetters() const {
    LetterTable letters;
    RebuildLetterTable(launcher.list, letters);
    return letters;
  }

  FakeScreen screen;
  StubbornDos dos{screen.frame};
  FakePalmtop palmtop;
  WatchingKeys keys{screen.frame};
  FixedClock clock;
  Memory memory{400000};
  StringConsole console;
  Machine machine{dos, palmtop, screen, keys, clock, memory, console};
  Toolkit toolkit{machine};
  Launcher launcher{toolkit};
};

}  // namespace qel::testing
