// A program of the machine tests' own, started by the machine in qel's place
// or on a pseudo-terminal by itself: it behaves as a test asks, as programs
// do that the machine must hold, and notes what it saw.
//
//   stand_in FOLDER WORD...
//
// Each start counts as the next run (FOLDER/count) and takes the next word;
// past the last word it quits. Notes go to FOLDER/notes, a line each,
// beginning with the run's number.
//
//   quit         ends with 99, as qel does at a quit
//   exit:N       ends with N
//   raw          leaves the terminal raw, without echo, and ends with 0
//   settings     notes the terminal's echo, line editing and signal keys
//                ("settings echo=1 icanon=1 isig=1") and its size, ends with 0
//   stubborn     reads the terminal for ever: notes "eof" at each end of
//                input and "hup" at each hang-up, and goes on
//   never-reads  never reads: looks every few milliseconds whether input
//                has come, notes "input" and ends with 0
//   floods       writes lines without a pause, with the same look at input
//   line         reads one line, notes "line TEXT", ends with 0
//   describe     notes its descriptors ("fd N TARGET"), its environment
//                ("env NAME=VALUE"), whether it leads its session and has
//                the terminal on descriptor 0 as its controlling terminal,
//                its blocked signals and SIGPIPE's handling; ends with 0
//   stop-output  stops its terminal's output (tcflow), as a program may, and
//                ends with 0
//   flows        notes "output flows" when its terminal takes a write at
//                once, "output stopped" when it would wait; ends with 0
//   stuck        shrugs off every signal it can and never ends, waits for
//                nothing on the machine's channel and reads nothing
//   crash        dies by SIGKILL
//   key          asks the machine for a key, as qel does at its wait, and
//                ends with 99 (notes "key XXXX", or "close" for the closed
//                window's answer)
//   hand-over[:WORD]  sets zoom 85 in palmtop.ini, leaving the file open
//                (so that no watch sees it before the answer), stops its
//                terminal's output, hands over on the machine's channel as
//                qel does before a launch and notes the answer
//                ("answer 40x16"), its terminal's size ("size 40x16") and
//                whether its output flows; then goes on as WORD (the
//                application), by default exit:0
//   text-back    stops its terminal's output, tells the machine that its
//                graphics screen closed, as qel does before "Loading...",
//                and notes whether its output flows once the machine
//                answers; ends with 0

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern char** environ;

namespace {

std::string g_folder;
int g_run = 0;
int g_notes = -1;

// One line of notes, written whole (also from a signal handler).
void Note(const char* text) {
  char line[4096];
  const int length = std::snprintf(line, sizeof line, "%d %s\n", g_run, text);
  if (length > 0) {
    [[maybe_unused]] const ssize_t written =
        write(g_notes, line, static_cast<size_t>(std::min<int>(length, sizeof line - 1)));
  }
}

void Note(const std::string& text) {
  Note(text.c_str());
}

int NextRun() {
  const std::string path = g_folder + "/count";
  int run = 0;
  if (FILE* in = std::fopen(path.c_str(), "r")) {
    if (std::fscanf(in, "%d", &run) != 1) run = 0;
    std::fclose(in);
  }
  ++run;
  if (FILE* out = std::fopen(path.c_str(), "w")) {
    std::fprintf(out, "%d\n", run);
    std::fclose(out);
  }
  return run;
}

void Pause() {
  const timespec step{0, 5'000'000};
  nanosleep(&step, nullptr);
}

int PendingInput() {
  int count = 0;
  return ioctl(STDIN_FILENO, FIONREAD, &count) == 0 ? count : 0;
}

void OnHangUp(int) {
  Note("hup");
}

int Stubborn() {
  struct sigaction hang_up = {};
  hang_up.sa_handler = OnHangUp;
  sigaction(SIGHUP, &hang_up, nullptr);
  for (;;) {
    char buffer[256];
    const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
    if (got == 0) Note("eof");
    if (got < 0 && errno != EINTR) Pause();  // a terminal gone: keep on, doing nothing
  }
}

int UntilInput(bool flood) {
  std::string line(79, '#');
  line += '\n';
  while (PendingInput() == 0) {
    if (flood) {
      [[maybe_unused]] const ssize_t written = write(STDOUT_FILENO, line.data(), line.size());
    } else {
      Pause();
    }
  }
  Note("input");
  return 0;
}

int Settings() {
  termios settings{};
  winsize size{};
  if (tcgetattr(STDIN_FILENO, &settings) != 0 || ioctl(STDIN_FILENO, TIOCGWINSZ, &size) != 0) {
    Note("settings unknown");
    return 0;
  }
  Note("settings echo=" + std::to_string((settings.c_lflag & ECHO) != 0) +
       " icanon=" + std::to_string((settings.c_lflag & ICANON) != 0) +
       " isig=" + std::to_string((settings.c_lflag & ISIG) != 0));
  Note("size " + std::to_string(size.ws_col) + "x" + std::to_string(size.ws_row));
  return 0;
}

int Describe() {
  if (DIR* fds = opendir("/proc/self/fd")) {
    const int own = dirfd(fds);
    while (const dirent* entry = readdir(fds)) {
      if (entry->d_name[0] == '.') continue;
      const int fd = std::atoi(entry->d_name);
      if (fd == own || fd == g_notes) continue;
      char target[512] = {};
      const std::string link = std::string("/proc/self/fd/") + entry->d_name;
      const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
      Note("fd " + std::to_string(fd) + " " + std::string(target, length > 0 ? length : 0));
    }
    closedir(fds);
  }
  for (char** variable = environ; *variable != nullptr; ++variable) {
    Note(std::string("env ") + *variable);
  }
  Note(std::string("leads its session ") + (getsid(0) == getpid() ? "yes" : "no"));
  Note(std::string("controlling terminal on 0 ") +
       (tcgetsid(STDIN_FILENO) == getsid(0) ? "yes" : "no"));
  sigset_t blocked;
  sigprocmask(SIG_BLOCK, nullptr, &blocked);
  int count = 0;
  for (int number = 1; number < NSIG; ++number) count += sigismember(&blocked, number) == 1;
  Note("blocked signals " + std::to_string(count));
  struct sigaction pipe_action = {};
  sigaction(SIGPIPE, nullptr, &pipe_action);
  Note(std::string("sigpipe ") + (pipe_action.sa_handler == SIG_DFL ? "default" : "not default"));
  return 0;
}

int Line() {
  std::string text;
  char c = 0;
  while (read(STDIN_FILENO, &c, 1) == 1 && c != '\n') text += c;
  Note("line " + text);
  return 0;
}

// Whether the terminal on standard output takes a write now: through a
// description of its own that does not wait.
void NoteFlow(const char* what) {
  const int out = open("/proc/self/fd/1", O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  const ssize_t put = out >= 0 ? write(out, ".", 1) : -1;
  Note(std::string("output ") + (put == 1 ? "flows" : errno == EAGAIN ? "stopped" : "unknown") +
       what);
  if (out >= 0) close(out);
}

[[noreturn]] void Stuck() {
  for (int number = 1; number < NSIG; ++number) signal(number, SIG_IGN);
  for (;;) pause();
}

// The machine's channel, as qel inherits it (one-byte messages and their
// fields, see the machine's channel header).
int Channel() {
  const char* value = std::getenv("QEL_MACHINE_CHANNEL");
  return value != nullptr ? std::atoi(value) : -1;
}

int Key() {
  const int channel = Channel();
  char message[16] = {};
  if (channel < 0 || send(channel, "K", 1, MSG_NOSIGNAL) != 1 ||
      recv(channel, message, sizeof message, 0) <= 0) {
    Note("no channel");
    return 99;
  }
  if (message[0] == 'x') {
    Note("close");
  } else {
    char code[16];
    std::snprintf(code, sizeof code, "%02X%02X", message[2] & 0xFF, message[1] & 0xFF);
    Note(std::string("key ") + code);
  }
  return 99;
}

std::string Size() {
  winsize size{};
  if (ioctl(STDIN_FILENO, TIOCGWINSZ, &size) != 0) return "unknown";
  return std::to_string(size.ws_col) + "x" + std::to_string(size.ws_row);
}

void HandOver() {
  const int state = open((g_folder + "/root/palmtop.ini").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  [[maybe_unused]] const ssize_t written = write(state, "zoom=85\n", 8);
  tcflow(STDOUT_FILENO, TCOOFF);
  const int channel = Channel();
  unsigned char answer[16] = {};
  ssize_t got = 0;
  if (channel >= 0 && send(channel, "H", 1, MSG_NOSIGNAL) == 1) {
    while ((got = recv(channel, answer, sizeof answer, 0)) > 0 && answer[0] != 'h') {
    }
  }
  if (got >= 5) {
    Note("answer " + std::to_string(answer[1] | answer[2] << 8) + "x" +
         std::to_string(answer[3] | answer[4] << 8));
  } else {
    Note(got > 0 ? "answer without a size" : "no answer");
  }
  Note("size " + Size());
  NoteFlow(" after the hand-over");
  // qel's end of the channel closes at its exec.
  if (channel >= 0) close(channel);
}

void TextBack() {
  tcflow(STDOUT_FILENO, TCOOFF);
  const int channel = Channel();
  char answer[16] = {};
  if (channel >= 0 && send(channel, "C", 1, MSG_NOSIGNAL) == 1) {
    while (recv(channel, answer, sizeof answer, 0) > 0 && answer[0] != 'c') {
    }
  }
  NoteFlow(" after the text screen came back");
}

int Act(const std::string& word) {
  if (word == "quit") return 99;
  if (word.rfind("exit:", 0) == 0) return std::atoi(word.c_str() + 5);
  if (word == "raw") {
    termios settings{};
    tcgetattr(STDIN_FILENO, &settings);
    cfmakeraw(&settings);
    tcsetattr(STDIN_FILENO, TCSANOW, &settings);
    return 0;
  }
  if (word == "settings") return Settings();
  if (word == "stubborn") return Stubborn();
  if (word == "never-reads") return UntilInput(false);
  if (word == "floods") return UntilInput(true);
  if (word == "line") return Line();
  if (word == "describe") return Describe();
  if (word == "stop-output") return tcflow(STDOUT_FILENO, TCOOFF) == 0 ? 0 : 4;
  if (word == "flows") {
    NoteFlow("");
    return 0;
  }
  if (word == "stuck") Stuck();
  if (word == "crash") {
    kill(getpid(), SIGKILL);
    return 5;
  }
  if (word == "key") return Key();
  if (word == "text-back") {
    TextBack();
    return 0;
  }
  if (word.rfind("hand-over", 0) == 0) {
    HandOver();
    const size_t colon = word.find(':');
    return Act(colon == std::string::npos ? "exit:0" : word.substr(colon + 1));
  }
  Note("unknown word " + word);
  return 3;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: stand_in FOLDER WORD...\n");
    return 2;
  }
  g_folder = argv[1];
  g_notes = open((g_folder + "/notes").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  g_run = NextRun();
  const std::string word = g_run + 1 < argc ? argv[g_run + 1] : "quit";
  Note("start " + word + " pid " + std::to_string(getpid()));
  return Act(word);
}
