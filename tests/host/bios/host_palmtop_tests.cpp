/*
 * Tests a host-side version of the palmtop BIOS services that keeps its state in palmtop.ini in a
 * root folder and can append one line per call to a service log. Each test builds a HostPalmtop
 * over a temporary folder, calls services on it directly or through PalmtopServices, then reads
 * the ini file and the log back from disk as lines. The cases cover defaults for a missing file,
 * how each change is written, when the file is left alone or rewritten whole, state kept across
 * objects, hand edits, and changes made by other programs between calls.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>
#include <utility>

#include "host/bios/host_palmtop.h"
#include "host/bios/key_value_file.h"
#include "host/bios/palmtop_state.h"
#include "tests/host/temp_folder.h"
#include "tests/support/fake_machine.h"

namespace qel {
namespace {

using testing::TempFolder;

// getline keeps a last line that has no newline and adds no empty element after a final newline,
// so "a\nb\n" and "a\nb" both give two lines and an empty text gives none.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class HostPalmtopTest : public ::testing::Test {
 protected:
  // Both helpers read the files again on each call, so they show what is on disk now rather than
  // anything the object holds.
  std::string Ini() const { return tmp.Read("palmtop.ini"); }
  std::vector<std::string> Log() const { return Lines(tmp.Read("service.log")); }

  TempFolder tmp;
  // Members are built in declaration order, so tmp must come before palmtop, which takes its path;
  // palmtop is also destroyed first, while the folder still exists.
  HostPalmtop palmtop{tmp.path(), tmp / "service.log"};
};

// Each call adds exactly one log line, in call order. The display bits log the old then the new
// value: the default 02 with nothing cleared or set logs "02 02".
TEST_F(HostPalmtopTest, MissingFileGivesTheDefaults) {
  EXPECT_TRUE(palmtop.GraphicsCheck());
  EXPECT_EQ(palmtop.GetMachineType(), MachineType::k200LX);
  EXPECT_EQ(palmtop.GetZoom(), 0x03);
  EXPECT_EQ(palmtop.GetVolumeLevel(), 3);
  EXPECT_EQ(palmtop.BatteryVoltage(Battery::kMain), 46);
  EXPECT_EQ(palmtop.BatteryVoltage(Battery::kBackup), 57);
  EXPECT_EQ(palmtop.PowerStatus(), power_bit::kNoAcAdapter);
  EXPECT_TRUE(palmtop.SystemManagerLoaded());
  EXPECT_EQ(palmtop.ChangeDisplayBits(0, 0), 0x02);
  EXPECT_EQ(palmtop.MemoryLimitBytes(), 400000u);
  EXPECT_EQ(Log(), (std::vector<std::string>{
                       "graphics_check ok", "machine_type 200lx", "zoom_get 03", "volume_get 3",
                       "battery_voltage main 46", "battery_voltage backup 57", "power_status 0040",
                       "system_manager yes", "display_bits 02 02"}));
}

// One service call together with the ini line it must leave among the others and the single log
// line it must write.
struct ChangeCase {
  const char* name;
  std::function<void(PalmtopServices&)> call;
  const char* ini_line;
  const char* log_line;
};

TEST_F(HostPalmtopTest, EachChangeIsWrittenToTheStateFileAndLogged) {
  const ChangeCase cases[] = {
      {"zoom", [](PalmtopServices& p) { p.SetZoom(0x85); }, "zoom=85", "zoom_set 85"},
      {"serial", [](PalmtopServices& p) { p.SetSerialPort(true); }, "serial_port=1",
       "serial_port 1"},
      {"timeout", [](PalmtopServices& p) { p.SetTimeout(5460); }, "timeout_ticks=5460",
       "timeout_set 5460"},
      {"volume", [](PalmtopServices& p) { p.SetVolume(2); }, "volume=2", "volume_set 2"},
      {"battery", [](PalmtopServices& p) { p.SetBatteryType(1); }, "battery_type=1",
       "battery_type 1"},
      {"charging", [](PalmtopServices& p) { p.SetCharging(true); }, "charging=1", "charging 1"},
      {"display", [](PalmtopServices& p) { p.ChangeDisplayBits(0x02, 0x01); }, "display_bits=01",
       "display_bits 02 01"},
      {"text mode", [](PalmtopServices& p) { p.TextMode(); }, "text_mode=02", "text_mode"},
  };
  // Each case gets its own folder and object, so the log holds only that call's line, while the
  // ini file may hold the whole state.
  for (const ChangeCase& c : cases) {
    TempFolder root;
    HostPalmtop changed(root.path(), root / "service.log");
    c.call(changed);
    EXPECT_EQ(Lines(root.Read("service.log")), std::vector<std::string>{c.log_line}) << c.name;
    const std::vector<std::string> ini = Lines(root.Read("palmtop.ini"));
    EXPECT_NE(std::find(ini.begin(), ini.end(), c.ini_line), ini.end()) << c.name;
  }
}

// Closing the graphics screen goes back to the colour text mode, whatever
// black-and-white mode an earlier launch left; the Text mode service alone
// sets the black-and-white one. A DOS program run later shows the mode kept.
TEST_F(HostPalmtopTest, GraphicsCloseReturnsToTheColourTextMode) {
  palmtop.TextMode();
  EXPECT_NE(Ini().find("text_mode=02\n"), std::string::npos);
  palmtop.GraphicsClosed();
  EXPECT_NE(Ini().find("text_mode=03\n"), std::string::npos);
  EXPECT_EQ(Log(), (std::vector<std::string>{"text_mode", "graphics_close"}));
}

TEST_F(HostPalmtopTest, AServiceThatChangesNothingLeavesTheFileAlone) {
  // A new inode means palmtop.ini was replaced by another file rather than left in place; stat
  // must succeed, so the file has to exist by then.
  const auto inode = [&] {
    struct stat info {};
    EXPECT_EQ(stat((tmp / "palmtop.ini").c_str(), &info), 0);
    return info.st_ino;
  };
  palmtop.SetSerialPort(false);  // the first call writes the whole state
  const std::string written = Ini();
  const ino_t first = inode();
  // Each of these three sets a value equal to the one held, so none may write.
  palmtop.SetSerialPort(false);
  palmtop.ChangeDisplayBits(display_bit::kInverse, 0);
  palmtop.SetZoom(palmtop.GetZoom());
  EXPECT_EQ(inode(), first) << "the file was replaced";
  EXPECT_EQ(Ini(), written);
  // Five lines: two serial port calls, the display change, GetZoom and SetZoom.
  EXPECT_EQ(Log().size(), 5u);  // every call is still logged
  // A real change replaces the file, which gives it a new inode.
  palmtop.SetSerialPort(true);
  EXPECT_NE(inode(), first);
  const std::vector<std::string> ini = Lines(Ini());
  EXPECT_NE(std::find(ini.begin(), ini.end(), "serial_port=1"), ini.end());
}

// A service that sets what the file holds leaves it alone only while the
// file holds every line as the state writes it: a file that is missing a
// line, spells one otherwise or has it overridden is written whole.
TEST_F(HostPalmtopTest, AFileHoldingLessThanTheWholeStateIsWrittenWhole) {
  // full is the text the default state writes, the reference every case is built from. replaced
  // swaps the first match, so its from text must appear in full.
  const PalmtopState state;
  KeyValueFile whole;
  PutPalmtopState(state, whole);
  const std::string full = whole.Text();
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = full;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  struct Case {
    const char* what;
    std::string text;
    bool holds;
  };
  const Case cases[] = {
      {"every line", full, true},
      {"every line and a comment", "# mine\n" + full, true},
      {"a line missing", replaced("volume=3\n", ""), false},
      {"blanks around the equals", replaced("zoom=03", "zoom = 03"), false},
      {"a value in capitals", replaced("machine=200lx", "machine=200LX"), false},
      {"a line overridden below", full + "serial_port=1\n", false},
      {"an override that agrees", full + "serial_port=0\n", true},
  };
  // The fresh object has no log path and sets the serial port to its default. A file that holds
  // the state must stay byte for byte; any other is rewritten so that it holds the state
  // afterwards.
  for (const Case& c : cases) {
    EXPECT_EQ(HoldsPalmtopState(state, KeyValueFile::Parse(c.text)), c.holds) << c.what;
    tmp.Write("palmtop.ini", c.text);
    HostPalmtop fresh(tmp.path(), "");
    fresh.SetSerialPort(false);
    if (c.holds) {
      EXPECT_EQ(Ini(), c.text) << c.what;
    } else {
      EXPECT_EQ(HoldsPalmtopState(state, KeyValueFile::Parse(Ini())), true) << c.what;
    }
  }
}

TEST_F(HostPalmtopTest, StateOutlivesTheObjectAsTheHardwareDoes) {
  // Each change goes to the file, so a second object over the same folder reads all of them.
  palmtop.SetZoom(0x81);
  palmtop.SetVolume(1);
  palmtop.SetTimeout(1092);
  palmtop.SetCharging(true);
  palmtop.SetBatteryType(1);
  palmtop.ChangeDisplayBits(0x02, 0x00);
  HostPalmtop later(tmp.path(), "");
  EXPECT_EQ(later.GetZoom(), 0x81);
  EXPECT_EQ(later.GetVolumeLevel(), 1);
  EXPECT_EQ(later.PowerStatus(),
            power_bit::kCharging | power_bit::kNoAcAdapter | power_bit::kNickelCadmium);
  // 0x02 was cleared earlier, leaving 00; setting 0x01 now gives 0x01.
  EXPECT_EQ(later.ChangeDisplayBits(0, 0x01), 0x01);
  EXPECT_EQ(HostPalmtop::ReadState(tmp.path()).timeout_ticks, 1092);
  // The replacement leaves no temporary file behind.
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(tmp.path())) {
    ++files;
  }
  EXPECT_EQ(files, 2u);  // palmtop.ini and service.log
}

// A launch changes several things in a row and hands over at once; a start
// changes some and may end soon after. Either way the file ends as the last
// change left it, and no temporary stays beside it, whether the changes are
// flushed on demand, while the flushing thread still waits for more, or by
// the object's end.
TEST_F(HostPalmtopTest, ABurstOfChangesEndsWholeHoweverItIsFlushed) {
  // Each ending runs twice, after the first three changes and after the last zoom; the last ending
  // flushes nothing, so the object's end must do the work.
  const std::pair<const char*, std::function<void(HostPalmtop&)>> endings[] = {
      {"flushed on demand", [](HostPalmtop& p) { p.MakeLasting(); }},
      {"flushed twice", [](HostPalmtop& p) { p.MakeLasting(), p.MakeLasting(); }},
      {"left to the end", [](HostPalmtop&) {}},
  };
  for (const auto& [name, ending] : endings) {
    SCOPED_TRACE(name);
    TempFolder root;
    {
      HostPalmtop changed(root.path(), "");
      changed.MakeLasting();  // nothing owed yet
      changed.SetSerialPort(true);
      changed.SetZoom(0x81);
      changed.ChangeDisplayBits(0, 0x01);
      ending(changed);
      // This holds for every ending, including the one that never flushes.
      EXPECT_EQ(HostPalmtop::ReadState(root.path()).zoom, 0x81);  // readable at once
      changed.SetZoom(0x85);
      ending(changed);
    }
    // The object is gone here. display_bits=03 is the default 02 with 0x01 set.
    const std::vector<std::string> ini = Lines(root.Read("palmtop.ini"));
    for (const char* line : {"zoom=85", "serial_port=1", "display_bits=03"}) {
      EXPECT_NE(std::find(ini.begin(), ini.end(), line), ini.end()) << line;
    }
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(root.path())) {
      ++files;
    }
    // With no log path, only palmtop.ini may remain.
    EXPECT_EQ(files, 1u);
  }
}

TEST_F(HostPalmtopTest, ReadsAHandEditedFileAndKeepsWhatItDoesNotKnow) {
  tmp.Write("palmtop.ini",
            "# my palmtop\nmachine=100LX\ngraphics=0\nzoom=81\nac_adapter=1\n"
            "card_battery_low=1\nsystem_manager=0\nmain_raw=40\nmemory=1200\nnote=keep me\n");
  // The file decides what the calls return: ac_adapter=1 removes the no-adapter bit, leaving only
  // the card battery bit, and memory=1200 reads as 1200 bytes.
  EXPECT_FALSE(palmtop.GraphicsCheck());
  EXPECT_EQ(palmtop.GetMachineType(), MachineType::k100LX);
  EXPECT_EQ(palmtop.GetZoom(), 0x81);
  EXPECT_EQ(palmtop.PowerStatus(), power_bit::kCardBatteryLow);
  EXPECT_FALSE(palmtop.SystemManagerLoaded());
  EXPECT_EQ(palmtop.BatteryVoltage(Battery::kMain), 40);
  EXPECT_EQ(palmtop.MemoryLimitBytes(), 1200u);
  // The write keeps the comment first, rewrites machine in lower case on its own line, keeps the
  // unknown key and adds volume.
  palmtop.SetVolume(0);
  const std::vector<std::string> ini = Lines(Ini());
  EXPECT_EQ(ini[0], "# my palmtop");
  EXPECT_EQ(ini[1], "machine=100lx");
  EXPECT_NE(std::find(ini.begin(), ini.end(), "note=keep me"), ini.end());
  EXPECT_NE(std::find(ini.begin(), ini.end(), "volume=0"), ini.end());
  EXPECT_EQ(palmtop.GetZoom(), 0x81);
}

TEST_F(HostPalmtopTest, ALineAddedByHandOverridesTheOneAbove) {
  // After SetVolume(1) the file holds every key, so the appended lines come last and win.
  palmtop.SetVolume(1);  // the machine writes every key
  tmp.Write("palmtop.ini", Ini() + "graphics=0\nvolume=2\n");
  EXPECT_FALSE(palmtop.GraphicsCheck());
  EXPECT_EQ(palmtop.GetVolumeLevel(), 2);
  // The change replaces the last volume line, the hand-added one, so it becomes the file's final
  // line.
  palmtop.SetVolume(0);
  EXPECT_EQ(palmtop.GetVolumeLevel(), 0);
  EXPECT_EQ(Lines(Ini()).back(), "volume=0");
}

// The parsed file is kept between calls; whatever another program does to
// palmtop.ini in between must still be seen at the next call.
TEST_F(HostPalmtopTest, SeesTheFileChangedByAnotherProgramBetweenTwoCalls) {
  struct Case {
    const char* name;
    std::function<void(const TempFolder&)> change;
    bool graphics;
  };
  const Case cases[] = {
      {"a new file renamed into place",
       [](const TempFolder& t) {
         t.Write("palmtop.new", "graphics=1\n");
         std::filesystem::rename(t / "palmtop.new", t / "palmtop.ini");
       },
       true},
      {"rewritten in place", [](const TempFolder& t) { t.Write("palmtop.ini", "graphics=1 \n"); },
       true},
      {"removed", [](const TempFolder& t) { std::filesystem::remove(t / "palmtop.ini"); }, true},
      {"replaced by a link out of the root",
       [this](const TempFolder& t) {
         tmp.Write("elsewhere.ini", "graphics=0\n");
         std::filesystem::remove(t / "palmtop.ini");
         // The test expects true, the default, not the target's graphics=0.
         t.Link("palmtop.ini", tmp / "elsewhere.ini");
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    folder.Write("palmtop.ini", "graphics=0\n");
    HostPalmtop machine(folder.path(), "");
    EXPECT_FALSE(machine.GraphicsCheck());
    EXPECT_FALSE(machine.GraphicsCheck());  // read from what was kept
    c.change(folder);
    EXPECT_EQ(machine.GraphicsCheck(), c.graphics);
  }
}

TEST_F(HostPalmtopTest, ZoomOutsideTheBiosModesReadsAs64x18) {
  const std::pair<const char*, uint8_t> cases[] = {
      {"zoom=00", 0x00}, {"zoom=07", 0x07}, {"zoom=20", 0x20}, {"zoom=21", 0x21},
      {"zoom=85", 0x85}, {"zoom=08", 0x81}, {"zoom=42", 0x81}, {"zoom=ff", 0x81},
  };
  // The same object sees each new file, since every GetZoom goes back to the file.
  for (const auto& [line, zoom] : cases) {
    tmp.Write("palmtop.ini", std::string(line) + "\n");
    EXPECT_EQ(palmtop.GetZoom(), zoom) << line;
  }
  // The log gives the zoom as reported, after mapping, not as written in the file.
  EXPECT_EQ(Log().back(), "zoom_get 81");
}

TEST_F(HostPalmtopTest, UnreadableValuesTakeTheDefaults) {
  // Each value is wrong in its own way: an unknown machine, a zoom that is not hex, a volume out
  // of range, a flag that is not 0 or 1 and a negative memory size.
  tmp.Write("palmtop.ini", "machine=386\nzoom=zz\nvolume=9\ncharging=yes\nmemory=-5\n");
  EXPECT_EQ(palmtop.GetMachineType(), MachineType::k200LX);
  EXPECT_EQ(palmtop.GetZoom(), 0x03);
  EXPECT_EQ(palmtop.GetVolumeLevel(), 3);
  EXPECT_EQ(palmtop.PowerStatus(), power_bit::kNoAcAdapter);
  EXPECT_EQ(palmtop.MemoryLimitBytes(), 400000u);
}

// The host's log and the test fake's log are one format: the same calls must
// give the same lines.
TEST_F(HostPalmtopTest, LogsExactlyAsTheFakeDoes) {
  testing::FakePalmtop fake;
  const std::function<void(PalmtopServices&)> calls = [](PalmtopServices& p) {
    p.GraphicsCheck();
    p.GetMachineType();
    p.GetZoom();
    p.SetZoom(0x85);
    p.TextMode();
    p.SetSerialPort(false);
    p.Service61(0x6120);
    p.Service61(0x6160);
    p.Service4E(1);
    p.SetTimeout(5460);
    p.GetVolumeLevel();
    p.SetVolume(2);
    p.BatteryVoltage(Battery::kMain);
    p.BatteryVoltage(Battery::kBackup);
    p.PowerStatus();
    p.SetBatteryType(1);
    p.SetCharging(true);
    p.PowerStatus();
    p.ChangeDisplayBits(0x01, 0x00);
    p.ChangeDisplayBits(0x02, 0x01);
    p.SetZoom(0xAB);
    p.SetZoom(0x21);  // a zoom the BIOS can report back
    p.GetZoom();
    p.SystemManagerLoaded();
    p.GraphicsClosed();
  };
  // The same sequence runs on both, so the logs must match line for line.
  calls(palmtop);
  calls(fake);
  EXPECT_EQ(Log(), fake.log);
  // Index 20 is the 21st call, SetZoom(0xAB), logged in lower-case hex even though the mode is not
  // one the BIOS reports back.
  EXPECT_EQ(Log()[20], "zoom_set ab");
}

TEST_F(HostPalmtopTest, NoLogWithoutAPath) {
  // With an empty log path no log file is made, yet the state is still written and read.
  HostPalmtop quiet(tmp.path(), "");
  quiet.SetZoom(0x81);
  EXPECT_FALSE(tmp.Exists("service.log"));
  EXPECT_EQ(quiet.GetZoom(), 0x81);
}

}  // namespace
}  // namespace qel
