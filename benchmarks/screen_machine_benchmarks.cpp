// A launch on the loader's screen, headless: from the launch key to the
// application's first text, and from the application's end to QEL's grid
// waiting for keys again. The application is a two-line script; its own
// start (the shell starting and printing) is timed alone and taken off, so
// the figures are the machine's and QEL's own part of a launch. Each
// direction is reported as the median of its rounds, for launches in the
// zoom the palmtop is already in, for launches that alternate between
// 40 x 16 and 80 x 25, so that each one changes the zoom (palmtop.ini
// rewritten, the terminal resized), and for launches that alternate with
// one in 64 x 18 and inverse video, which the return takes back.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace qel {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Prints, waits for a line and prints again; it stands in for one of the
// demo palmtop's applications.
constexpr const char* kApplication =
    "#!/bin/sh\n"
    "echo first-text\n"
    "read -r _\n"
    "echo last-text\n";

struct Launched {
  const char* file;  // the demo application's file below the palmtop root
  const char* keys;  // to its cell from Quick's, and back
  const char* back;
  bool pauses;  // QEL asks for a key before it comes back: its end is that key
};
// The demo palmtop's Quick (80 x 25), Clock (40 x 16) and Invert (64 x 18,
// inverse video); the grid has eight applications a row, and a start from
// scratch selects the first.
constexpr Launched kQuick = {"c/apps/quick.bat", "", "", false};
constexpr Launched kClock = {"d/bin/clock.bat", "Down\nLeft\nLeft\nLeft\n",
                             "Up\nRight\nRight\nRight\n", false};
constexpr Launched kInvert = {"c/apps/negative.bat", "Left\n", "Right\n", true};
constexpr const char* kToQuickFromTheFirst = "Right\nRight\nRight\nRight\n";
// What each round launches: Quick alone, or Quick and another in turn.
constexpr const Launched* kAlternates[] = {&kQuick, &kClock, &kInvert};

struct Child {
  pid_t pid = -1;
  int input = -1;   // what the child reads
  int output = -1;  // what it writes
};

Child Spawn(const std::vector<std::string>& argv) {
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, in[1]);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<char*> pointers;
  for (const std::string& argument : argv) pointers.push_back(const_cast<char*>(argument.c_str()));
  pointers.push_back(nullptr);
  Child child;
  if (posix_spawn(&child.pid, pointers[0], &actions, nullptr, pointers.data(), environ) != 0) {
    child.pid = -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  close(out[1]);
  child.input = in[1];
  child.output = out[0];
  return child;
}

void End(Child& child) {
  if (child.input >= 0) close(child.input);
  if (child.output >= 0) close(child.output);
  if (child.pid > 0) waitpid(child.pid, nullptr, 0);
  child = {};
}

// Reads until `marker` has come; false after ten seconds.
bool ReadUntil(int fd, std::string& seen, const std::string& marker) {
  const Clock::time_point give_up = Clock::now() + std::chrono::seconds(10);
  while (seen.find(marker) == std::string::npos) {
    pollfd ready{fd, POLLIN, 0};
    if (Clock::now() > give_up || poll(&ready, 1, 100) < 0) return false;
    if (ready.revents == 0) continue;
    char buffer[4096];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) return false;
    seen.append(buffer, static_cast<size_t>(got));
  }
  seen.erase(0, seen.find(marker) + marker.size());
  return true;
}

// Waits until the loader has written and closed `name` in the watched
// folder, without turns of its own that would take the processor from the
// programs being timed; false after ten seconds.
bool WaitForWritten(int watch, const std::string& name) {
  const Clock::time_point give_up = Clock::now() + std::chrono::seconds(10);
  while (Clock::now() < give_up) {
    pollfd ready{watch, POLLIN, 0};
    if (poll(&ready, 1, 100) < 0) return false;
    if (ready.revents == 0) continue;
    alignas(inotify_event) char buffer[4096];
    const ssize_t got = read(watch, buffer, sizeof buffer);
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      if (event->len > 0 && name == event->name) return true;
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  return false;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void Send(const Child& child, const std::string& lines) {
  [[maybe_unused]] const ssize_t put = write(child.input, lines.data(), lines.size());
}

double Milliseconds(Clock::duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

// The application started alone: from its start to its first line.
double OwnStartMs(const fs::path& application) {
  const Clock::time_point start = Clock::now();
  Child child = Spawn({application.string()});
  std::string seen;
  ReadUntil(child.output, seen, "first-text");
  const double ms = Milliseconds(Clock::now() - start);
  Send(child, "\n");
  End(child);
  return ms;
}

// Sends `keys` and waits until QEL has taken them all and waits again.
bool Settle(const Child& loader, int watch, const fs::path& snaps, const std::string& keys,
            int round) {
  const std::string name = "ready-" + std::to_string(round) + ".png";
  Send(loader, keys + "!snap " + (snaps / name).string() + "\n");
  return WaitForWritten(watch, name);
}

void BM_LaunchOnTheTextScreen(benchmark::State& state) {
  const Launched& other = *kAlternates[state.range(0)];
  const fs::path root = fs::temp_directory_path() / ("qel-bench-" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::copy(QEL_DEMO_PALMTOP, root, fs::copy_options::recursive);
  fs::remove(root / "c/_dat/applst.env");  // a fresh start: the grid, no owner card
  for (const Launched& launched : {kQuick, other}) {
    std::ofstream(root / launched.file) << kApplication;
    fs::permissions(root / launched.file, fs::perms::owner_all);
  }
  const fs::path snaps = root / "snaps";
  fs::create_directory(snaps);
  const int watch = inotify_init1(IN_CLOEXEC);
  inotify_add_watch(watch, snaps.c_str(), IN_CLOSE_WRITE);
  setenv("QEL_ROOT", root.c_str(), 1);
  unsetenv("QEL_SERVICE_LOG");
  Child loader = Spawn({std::string(QEL_BIN_DIR) + "/qelrun", "--headless"});
  std::string seen;
  int round = 0;
  if (!Settle(loader, watch, snaps, kToQuickFromTheFirst, round)) {
    state.SkipWithError("QEL did not come to its grid");
  }
  const Launched* launched = &kQuick;
  std::vector<double> key_to_text, end_to_grid, own_start;
  for (auto _ : state) {
    ++round;
    if (&other != &kQuick) {
      state.PauseTiming();
      const std::string keys = launched == &kQuick ? other.keys : other.back;
      launched = launched == &kQuick ? &other : &kQuick;
      if (!Settle(loader, watch, snaps, keys, round)) state.SkipWithError("no grid");
      state.ResumeTiming();
    }
    const std::string grid = "grid-" + std::to_string(round) + ".png";
    const Clock::time_point key = Clock::now();
    Send(loader, "Enter\n");
    if (!ReadUntil(loader.output, seen, "first-text")) state.SkipWithError("no first text");
    const Clock::time_point first_text = Clock::now();
    const std::string back_to_grid = "Enter\n!snap " + (snaps / grid).string() + "\n";
    Clock::time_point end;
    if (launched->pauses) {
      Send(loader, "Enter\n");
      if (!ReadUntil(loader.output, seen, "Press any key to return to QEL")) {
        state.SkipWithError("no pause");
      }
      end = Clock::now();
      Send(loader, back_to_grid);
    } else {
      Send(loader, back_to_grid);
      if (!ReadUntil(loader.output, seen, "last-text")) state.SkipWithError("no last text");
      end = Clock::now();
    }
    if (!WaitForWritten(watch, grid)) state.SkipWithError("QEL did not come back to its grid");
    const Clock::time_point back = Clock::now();
    // Taking turns, only the other application's rounds count: Quick's are
    // the first figures'.
    if (launched == &other) {
      const double own = OwnStartMs(root / launched->file);
      own_start.push_back(own);
      key_to_text.push_back(Milliseconds(first_text - key) - own);
      end_to_grid.push_back(Milliseconds(back - end));
    }
    state.SetIterationTime(std::chrono::duration<double>(first_text - key + (back - end)).count());
  }
  Send(loader, "Esc\n");
  End(loader);
  close(watch);
  fs::remove_all(root);
  state.counters["key_to_first_text_ms"] = Median(key_to_text);
  state.counters["end_to_grid_ms"] = Median(end_to_grid);
  state.counters["application_own_start_ms"] = Median(own_start);
}
// 0: Quick again and again, in the zoom the palmtop is in; 1: Quick and
// Clock, each launch a change of zoom; 2: Quick and Invert, a change of zoom
// and of inverse video, which the return resets.
BENCHMARK(BM_LaunchOnTheTextScreen)
    ->ArgName("alternate")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(31)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qel
