// qel-dos-frame RUNS SCALE QELRUN -- DOSBOX-COMMAND...: how long a DOS
// program takes to show in QEL's window, against DOSBox started alone on the
// same program. The program is the tests' PATTERN.COM (tests/dos/pattern.asm),
// which paints a known pattern and waits for a key. RUNS times each, in turn:
//
//   ready: qelrun (QEL_ROOT names a palmtop whose first application is the
//     program) shows its main screen and keeps a DOSBox ready; once that
//     DOSBox waits, from the Enter key (sent as a real key press) to the
//     first frame of QEL's window that shows the whole pattern; then from
//     the key that ends the program to QEL's main screen back;
//   cold: the same with QEL_DOS_READY=0, as every launch went before a
//     DOSBox was kept ready;
//   alone: from starting DOSBOX-COMMAND (its window marked with the class
//     qel-bench-alone) to the first frame of its window with the pattern.
//
// Then once: the CPU time a waiting DOSBox takes over ten seconds, and its
// resident memory.
//
// Prints each round, then
//   "median-ready M median-cold M median-alone M ratio-ready R ratio-cold R",
//   "median-end-ready M median-end-cold M" (milliseconds) and
//   "waiting-cpu P waiting-rss K" (per cent of one core, kilobytes).
// Needs an X display (Xvfb) and the XTEST extension.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "benchmarks/median.h"

namespace {

using qel::bench::Median;

using Clock = std::chrono::steady_clock;
constexpr const char* kAloneClass = "qel-bench-alone";
constexpr auto kGiveUp = std::chrono::seconds(60);
constexpr auto kPoll = std::chrono::milliseconds(1);

struct Point {
  int x, y;
  bool lit;
};
// Pixels of the pattern, lit and not: the first four are checked at every
// turn, the rest once those hold.
constexpr Point kPattern[] = {
    {96, 80, true},   {95, 80, false},  {440, 140, true}, {439, 140, false}, {0, 0, true},
    {639, 199, true}, {320, 100, false}, {24, 30, true},  {25, 30, false},   {400, 20, true},
    {400, 21, false}, {199, 119, true}, {200, 80, false}, {599, 179, true},  {600, 140, false},
};
// QEL's main screen: its title band, and white under it.
constexpr Point kMainScreen[] = {{639, 0, true}, {0, 9, true}, {639, 10, false}, {320, 10, false}};

Display* g_display = nullptr;

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

double Milliseconds(Clock::duration span) {
  return std::chrono::duration<double, std::milli>(span).count();
}

std::optional<unsigned long> PixelAt(Window window, int x, int y) {
  XImage* image = XGetImage(g_display, window, x, y, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr) return std::nullopt;
  const unsigned long pixel = XGetPixel(image, 0, 0);
  XDestroyImage(image);
  return pixel;
}

// Whether the window shows the points, palmtop pixel (x, y) at window pixel
// (x * sx, y * sy): every lit point in one colour, every other in another,
// whichever way round (QEL shows lit pixels as ink, DOSBox as light).
template <size_t N>
bool Shows(Window window, const Point (&points)[N], size_t count, int sx, int sy) {
  std::optional<unsigned long> lit, unlit;
  for (size_t i = 0; i < std::min(count, N); ++i) {
    const std::optional<unsigned long> pixel =
        PixelAt(window, points[i].x * sx + sx / 2, points[i].y * sy + sy / 2);
    if (!pixel) return false;
    std::optional<unsigned long>& want = points[i].lit ? lit : unlit;
    if (!want) want = pixel;
    if (*want != *pixel) return false;
  }
  return lit && unlit && *lit != *unlit;
}

template <size_t N>
bool WaitFor(Window window, const Point (&points)[N], int sx, int sy) {
  const Clock::time_point give_up = Clock::now() + kGiveUp;
  while (Clock::now() < give_up) {
    if (Shows(window, points, 4, sx, sy) && Shows(window, points, N, sx, sy)) return true;
    std::this_thread::sleep_for(kPoll);
  }
  return false;
}

// A shown window on the desktop whose name starts with `name` or whose class
// is `window_class`.
Window FindWindow(const char* name, const char* window_class) {
  const Clock::time_point give_up = Clock::now() + kGiveUp;
  while (Clock::now() < give_up) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(g_display, DefaultRootWindow(g_display), &root, &parent, &children, &count)) {
      for (unsigned i = 0; i < count && found == 0; ++i) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(g_display, children[i], &attributes) ||
            attributes.map_state != IsViewable) {
          continue;
        }
        char* title = nullptr;
        if (name != nullptr && XFetchName(g_display, children[i], &title) && title != nullptr) {
          if (std::strncmp(title, name, std::strlen(name)) == 0) found = children[i];
          XFree(title);
        }
        XClassHint hint{};
        if (window_class != nullptr && XGetClassHint(g_display, children[i], &hint)) {
          if (hint.res_class != nullptr && std::strcmp(hint.res_class, window_class) == 0)
            found = children[i];
          XFree(hint.res_name);
          XFree(hint.res_class);
        }
      }
      if (children != nullptr) XFree(children);
    }
    if (found != 0) return found;
    std::this_thread::sleep_for(kPoll);
  }
  return 0;
}

pid_t Start(std::vector<std::string> command, const std::vector<std::string>& settings) {
  const pid_t child = fork();
  if (child == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0), dup2(null, 1), dup2(null, 2);
    for (const std::string& setting : settings) putenv(const_cast<char*>(setting.c_str()));
    std::vector<char*> argv;
    for (std::string& word : command) argv.push_back(word.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  return child;
}

void Press(KeySym symbol) {
  const KeyCode code = XKeysymToKeycode(g_display, symbol);
  XTestFakeKeyEvent(g_display, code, True, CurrentTime);
  XTestFakeKeyEvent(g_display, code, False, CurrentTime);
  XFlush(g_display);
}

[[noreturn]] void GiveUp(const char* why, pid_t child) {
  std::fprintf(stderr, "qel-dos-frame: %s\n", why);
  if (child > 0) kill(child, SIGKILL);
  std::exit(1);
}

std::string ReadSmall(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every process below `pid`.
std::vector<pid_t> Descendants(pid_t pid) {
  std::vector<pid_t> found, pending = {pid};
  while (!pending.empty()) {
    const pid_t next = pending.back();
    pending.pop_back();
    const std::string task = "/proc/" + std::to_string(next) + "/task";
    DIR* threads = opendir(task.c_str());
    if (threads == nullptr) continue;
    while (const dirent* entry = readdir(threads)) {
      if (entry->d_name[0] == '.') continue;
      std::istringstream children(ReadSmall(task + "/" + entry->d_name + "/children"));
      for (pid_t child = 0; children >> child;) {
        found.push_back(child);
        pending.push_back(child);
      }
    }
    closedir(threads);
  }
  return found;
}

// The DOSBox below qelrun that waits for a launch: held in the read of its
// launch pipe.
pid_t WaitingDosbox(pid_t run) {
  const Clock::time_point give_up = Clock::now() + kGiveUp;
  while (Clock::now() < give_up) {
    for (const pid_t process : Descendants(run)) {
      const std::string proc = "/proc/" + std::to_string(process);
      if (ReadSmall(proc + "/comm") != "dosbox\n") continue;
      if (ReadSmall(proc + "/wchan").find("pipe_read") != std::string::npos) return process;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return 0;
}

// Starts qelrun in a window and waits until its main screen shows and has
// the focus; `run` is qelrun's process.
Window OpenQel(const std::string& qelrun, int scale, bool ready, pid_t& run) {
  run = Start({qelrun, "--scale", std::to_string(scale)},
              {"QEL_DISPLAY=sdl", ready ? "QEL_DOS_READY=1" : "QEL_DOS_READY=0"});
  const Window window = FindWindow("QEL ", nullptr);
  if (window == 0) GiveUp("no QEL window", run);
  if (!WaitFor(window, kMainScreen, scale, scale)) GiveUp("no main screen", run);
  XSetInputFocus(g_display, window, RevertToParent, CurrentTime);
  XSync(g_display, False);
  return window;
}

struct Launch {
  double first_frame = 0;  // launch key -> the pattern in QEL's window
  double back = 0;         // the key that ends it -> QEL's main screen
};

Launch InQel(const std::string& qelrun, int scale, bool ready) {
  pid_t run = 0;
  const Window window = OpenQel(qelrun, scale, ready, run);
  if (ready && WaitingDosbox(run) == 0) GiveUp("no DOSBox waits below qelrun", run);
  Launch launch;
  Clock::time_point start = Clock::now();
  Press(XK_Return);
  if (!WaitFor(window, kPattern, scale, scale)) GiveUp("no pattern in QEL's window", run);
  launch.first_frame = Milliseconds(Clock::now() - start);
  start = Clock::now();
  Press(XK_k);  // the program ends
  if (!WaitFor(window, kMainScreen, scale, scale)) GiveUp("QEL did not come back", run);
  launch.back = Milliseconds(Clock::now() - start);
  Press(XK_Escape);
  waitpid(run, nullptr, 0);
  return launch;
}

// The CPU time a waiting DOSBox takes over ten seconds (per cent of one
// core), and its resident memory (kB).
std::pair<double, long> Waiting(const std::string& qelrun, int scale) {
  pid_t run = 0;
  OpenQel(qelrun, scale, true, run);
  const pid_t dosbox = WaitingDosbox(run);
  if (dosbox == 0) GiveUp("no DOSBox waits below qelrun", run);
  auto ticks = [dosbox] {
    std::string stat = ReadSmall("/proc/" + std::to_string(dosbox) + "/stat");
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    long user = 0, system = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
      if (i == 14) user = std::stol(field);
      if (i == 15) system = std::stol(field);
    }
    return user + system;
  };
  const long before = ticks();
  const Clock::time_point start = Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(10));
  const long used = ticks() - before;
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  long rss = 0;
  std::istringstream status(ReadSmall("/proc/" + std::to_string(dosbox) + "/status"));
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) rss = std::stol(line.substr(6));
  }
  Press(XK_Escape);
  waitpid(run, nullptr, 0);
  return {100.0 * static_cast<double>(used) / static_cast<double>(sysconf(_SC_CLK_TCK)) / seconds,
          rss};
}

double Alone(const std::vector<std::string>& command) {
  const Clock::time_point start = Clock::now();
  // As qelcmd starts it (no sound), but for the class that finds its window.
  const pid_t dosbox = Start(command, {std::string("SDL_VIDEO_X11_WMCLASS=") + kAloneClass,
                                       "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"});
  const Window window = FindWindow(nullptr, kAloneClass);
  if (window == 0) GiveUp("no DOSBox window", dosbox);
  // DOSBox draws the CGA's lines twice.
  if (!WaitFor(window, kPattern, 1, 2)) GiveUp("no pattern in DOSBox's window", dosbox);
  const double took = Milliseconds(Clock::now() - start);
  XSetInputFocus(g_display, window, RevertToParent, CurrentTime);
  Press(XK_k);
  waitpid(dosbox, nullptr, 0);
  return took;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 0;
  const int scale = argc > 2 ? std::atoi(argv[2]) : 0;
  char** split = std::find_if(argv + 1, argv + argc, [](const char* a) { return std::strcmp(a, "--") == 0; });
  if (runs < 1 || scale < 1 || argc < 6 || split != argv + 4 || split + 1 == argv + argc) {
    std::fputs("usage: qel-dos-frame RUNS SCALE QELRUN -- DOSBOX-COMMAND...\n", stderr);
    return 2;
  }
  g_display = XOpenDisplay(nullptr);
  int event = 0, error = 0, major = 0, minor = 0;
  if (g_display == nullptr || !XTestQueryExtension(g_display, &event, &error, &major, &minor)) {
    std::fputs("qel-dos-frame: needs an X display with XTEST\n", stderr);
    return 1;
  }
  XSetErrorHandler(IgnoreErrors);
  const std::vector<std::string> alone(split + 1, argv + argc);
  std::vector<double> ready, cold, by_itself, ready_back, cold_back;
  for (int i = 0; i < runs; ++i) {
    const Launch kept = InQel(argv[3], scale, true);
    const Launch started = InQel(argv[3], scale, false);
    by_itself.push_back(Alone(alone));
    ready.push_back(kept.first_frame);
    ready_back.push_back(kept.back);
    cold.push_back(started.first_frame);
    cold_back.push_back(started.back);
    std::printf("ready %.1f cold %.1f alone %.1f end-ready %.1f end-cold %.1f\n", ready.back(),
                cold.back(), by_itself.back(), ready_back.back(), cold_back.back());
    std::fflush(stdout);
  }
  const double single = Median(by_itself);
  std::printf("median-ready %.1f median-cold %.1f median-alone %.1f ratio-ready %.2f ratio-cold %.2f\n",
              Median(ready), Median(cold), single, Median(ready) / single, Median(cold) / single);
  std::printf("median-end-ready %.1f median-end-cold %.1f\n", Median(ready_back),
              Median(cold_back));
  const auto [cpu, rss] = Waiting(argv[3], scale);
  std::printf("waiting-cpu %.2f waiting-rss %ld\n", cpu, rss);
  return 0;
}
