// qelimport: a palmtop comes home. Each source, a backup folder of one of
// its drives or a FAT image of its disk or card, becomes a drive of the
// palmtop root, with what DOS could hold of it; then a report says what was
// taken, what was not and why, and what each application of the palmtop's
// list will do at its launch here.
//
//   qelimport [--root DIR] [--dry-run] [--replace] LETTER=SOURCE...
//
// Every source is read (and an image copied out by mtools into a private
// folder) before anything is written, so a source that cannot be read
// leaves the root as it was.

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "host/settings/host_environment.h"
#include "tools/qeltools/command_line.h"
#include "tools/qeltools/fat_image.h"
#include "tools/qeltools/import_tree.h"
#include "tools/qeltools/launch_report.h"
#include "tools/qeltools/tool_files.h"

namespace {

namespace fs = std::filesystem;
using qel::tools::ImportAction;
using qel::tools::ImportEntry;
using qel::tools::ImportSource;
using qel::tools::PrintableText;
using qel::tools::ToolError;

// Exit status whenever anything was not taken: an unreadable source, a missing root, a kept or
// failed file, or a stop by signal.
constexpr int kNotAllTaken = 1;
using qel::tools::kUsageError;

// Set only by the signal handler. It is checked between sources and passed to WriteSource;
// volatile sig_atomic_t is the type a handler may set.
volatile std::sig_atomic_t stop_requested = 0;

// The handler only records the request; all stopping is done by the code that reads the flag.
void RequestStop(int) { stop_requested = 1; }

// Sources worth showing progress for: reading them takes a while.
constexpr uint64_t kLargeSourceBytes = 8u << 20;

// The private folder of one run, for the images' copies; removed at the end.
class PrivateFolder {
 public:
  // mkdtemp replaces XXXXXX with a unique suffix and makes the folder with mode 0700. TMPDIR is
  // used only when it is set and non-empty. On failure path_ stays empty, and main then refuses
  // any image source.
  PrivateFolder() {
    const char* tmpdir = std::getenv("TMPDIR");
    std::string pattern = std::string(tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp") +
                          "/qelimport-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  // Removes the folder and every copied file in it. The error code overload keeps the destructor
  // from throwing.
  ~PrivateFolder() {
    std::error_code error;
    if (!path_.empty()) fs::remove_all(path_, error);
  }
  // Not copyable, so exactly one object removes the folder.
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A progress line on the terminal, when standard error is one.
class Progress {
 public:
  // When standard error is not a terminal, shown_ is false and Say and Clear do nothing.
  explicit Progress(bool shown) : shown_(shown) {}
  ~Progress() { Clear(); }
  void Say(const std::string& text) {
    if (!shown_) return;
    const auto now = std::chrono::steady_clock::now();
    // Updates come at most one per 200 ms, but the first line after a Clear always shows. With
    // calls at 0, 50, 150 and 250 ms, the lines at 0 and 250 are drawn.
    if (now - last_ < std::chrono::milliseconds(200) && !text_.empty()) return;
    last_ = now;
    // The carriage return goes back to the line start. The padding blanks what a longer previous
    // line leaves: 30 characters followed by 25 gives 5 spaces.
    std::cerr << "\r" << text << std::string(text_.size() > text.size() ? text_.size() - text.size() : 0, ' ')
              << std::flush;
    text_ = text;
  }
  void Clear() {
    if (!shown_ || text_.empty()) return;
    // Blanks the line and returns to column 0, so the next message starts clean.
    std::cerr << "\r" << std::string(text_.size(), ' ') << "\r" << std::flush;
    text_.clear();
  }

 private:
  bool shown_;
  std::string text_;
  std::chrono::steady_clock::time_point last_{};
};

std::string Megabytes(uint64_t bytes) {
  char text[32];
  // Mebibytes to one decimal: 8388608 bytes gives "8.0 MB" and 1572864 gives "1.5 MB".
  std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
  return text;
}

// Per-drive totals for the report. files includes the replacing ones, and kept holds printable
// report lines.
struct Counts {
  int files = 0;
  int replaced = 0;
  int folders = 0;
  std::vector<std::string> kept;
};

// New folders count apart from new files. A replacement counts both as a file and as replaced, and
// a merge counts nowhere. A kept entry is listed only when it has a reason; without one it counts
// nowhere either.
Counts CountOf(const ImportSource& source) {
  Counts counts;
  for (const ImportEntry& entry : source.entries) {
    const std::string path = PrintableText(qel::tools::DosPathText(source.letter, entry.target));
    switch (entry.action) {
      case ImportAction::kNew:
        ++(entry.folder ? counts.folders : counts.files);
        break;
      case ImportAction::kReplace:
        ++counts.files;
        ++counts.replaced;
        break;
      case ImportAction::kMerge:
        break;
      case ImportAction::kKeep:
        if (!entry.why.empty()) counts.kept.push_back(path + ": " + entry.why);
        break;
    }
  }
  return counts;
}

// Plural(1, "file", "files") gives "1 file"; 0 gives "0 files".
std::string Plural(int count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "Brings a palmtop's drives into QEL's palmtop root: each SOURCE, a backup folder of a\n"
      "drive or a FAT image of a disk or card, becomes drive LETTER, with what DOS can hold of\n"
      "it (8.3 names, no device names, no links or special files), and the report says what\n"
      "was taken, what was not and why, and what each application of the palmtop's list\n"
      "(c:\\_dat\\applst.dat) will do at its launch here. Sources are only read; images are\n"
      "read with mtools, never mounted or written.",
      "qelimport"};
  std::string root;
  qel::tools::AddRootOption(app, root);
  bool dry_run = false;
  bool replace = false;
  std::vector<std::string> drives;
  app.add_flag("--dry-run", dry_run, "report what would be taken and launched; write nothing");
  app.add_flag("--replace", replace,
               "replace the drive's files that the sources have too (else they are kept)");
  app.add_option("LETTER=SOURCE", drives, "a drive letter and its backup folder or FAT image")
      ->required();
  app.footer(
      "Examples:\n"
      "  qelimport --dry-run c=backup/c a=card.img\n"
      "  qelimport --root ~/palmtop c=backup/c a=card.img\n"
      "Exit status: 0 everything taken; 1 something not taken, or kept at --replace's\n"
      "absence, or a source that cannot be read (then nothing is written); 2 a command\n"
      "line that cannot be taken.");
  if (const std::optional<int> status = qel::tools::ParseCommandLine(app, argc, argv)) {
    return *status;
  }

  std::vector<ImportSource> sources;
  for (const std::string& drive : drives) {
    // Accepts a letter only with '=' second and at least one source character. "c=backup/c" gives
    // 'C'; "c=" and "cc=x" give 0 and are refused. toupper gets the char as unsigned char.
    const int letter = drive.size() >= 3 && drive[1] == '=' ? std::toupper(static_cast<unsigned char>(drive[0])) : 0;
    if (letter < 'A' || letter > 'Z') {
      std::cerr << "qelimport: " << PrintableText(drive)
                << ": not LETTER=SOURCE, such as c=backup/c (see qelimport --help)\n";
      return kUsageError;
    }
    // Letters are compared after upper-casing, so "c=x C=y" is refused as the same drive twice.
    for (const ImportSource& other : sources) {
      if (other.letter == letter) {
        std::cerr << "qelimport: drive " << static_cast<char>(letter)
                  << ": given twice (see qelimport --help)\n";
        return kUsageError;
      }
    }
    ImportSource source;
    source.letter = static_cast<char>(letter);
    source.given = drive.substr(2);
    // tree starts as the given path; an image source replaces it below with its private copy.
    source.tree = source.given;
    sources.push_back(source);
  }
  // Without --root, DefaultPalmtopRoot chooses the root from environment variables, read through
  // the getenv lambda.
  if (root.empty()) root = qel::DefaultPalmtopRoot([](const char* name) { return std::getenv(name); });
  std::error_code error;
  if (!fs::is_directory(root, error)) {
    std::cerr << "qelimport: " << PrintableText(root)
              << ": no such palmtop root folder (make it, or name another with --root DIR or "
                 "QEL_ROOT)\n";
    // A missing root is not a command-line error, so it exits with 1, not kUsageError.
    return kNotAllTaken;
  }

  // Interrupt, termination and hangup only set the flag, so a stop is noticed between steps
  // instead of ending the process at once.
  struct sigaction stop_action {};
  stop_action.sa_handler = RequestStop;
  sigemptyset(&stop_action.sa_mask);
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal_number, &stop_action, nullptr);

  Progress progress(isatty(STDERR_FILENO) == 1);
  // Made before any source is read. Its destructor at the end of main removes the image copies
  // after the report is printed.
  PrivateFolder folder;
  // Every source is read before anything is written.
  bool unreadable = false;
  for (ImportSource& source : sources) {
    try {
      struct stat info;
      // stat follows links; errno from the failed stat goes into the message.
      if (stat(source.given.c_str(), &info) != 0) {
        throw ToolError(source.given + ": cannot be read (" + std::strerror(errno) + ")");
      }
      std::set<std::string> twice;
      // A regular file or block device counts as an image. Its files are copied into a per-drive
      // subfolder, for example drive A into "<private>/a". CopyFatImage returns a set of names,
      // `twice`, which ListSource receives; a folder source passes it empty.
      if (S_ISREG(info.st_mode) || S_ISBLK(info.st_mode)) {
        if (folder.path().empty()) throw ToolError("qelimport: no private folder for the image's files");
        source.image = true;
        source.tree = folder.path() + "/" + static_cast<char>(std::tolower(source.letter));
        // Drive letters are unique, so each image gets its own subfolder.
        if (mkdir(source.tree.c_str(), 0700) != 0) {
          throw ToolError("qelimport: no private folder for the image's files");
        }
        progress.Say("qelimport: reading " + PrintableText(source.given) + " with mtools...");
        twice = qel::tools::CopyFatImage(source.given, source.tree);
        progress.Clear();
      } else if (!S_ISDIR(info.st_mode)) {
        throw ToolError(source.given + ": neither a folder nor an image file");
      }
      // Folders and images alike are listed, then planned against the root with the --replace
      // choice.
      qel::tools::ListSource(source, twice);
      qel::tools::PlanSource(root, replace, source);
    } catch (const ToolError& failure) {
      progress.Clear();
      std::cerr << PrintableText(failure.what()) << "; nothing is written\n";
      // Reading goes on with the other sources, so every unreadable one is reported; nothing will
      // be written.
      unreadable = true;
    }
    // A stop during reading ends the loop after the current source.
    if (stop_requested) break;
  }
  if (stop_requested) {
    std::cerr << "qelimport: stopped before anything was written\n";
    return kNotAllTaken;
  }
  if (unreadable) return kNotAllTaken;

  bool all_taken = true;
  std::vector<std::vector<std::string>> failures(sources.size());
  if (!dry_run) {
    // Writing goes one drive at a time, and a stop skips the drives not yet begun. The flag is
    // also passed into WriteSource.
    for (size_t i = 0; i < sources.size() && !stop_requested; ++i) {
      const ImportSource& source = sources[i];
      uint64_t total = 0;
      for (const ImportEntry& entry : source.entries) {
        // Only new and replacing entries are counted toward the bytes to write.
        if (entry.action == ImportAction::kNew || entry.action == ImportAction::kReplace) total += entry.size;
      }
      const std::string drive = std::string(1, source.letter) + ": ";
      // failures[i] holds WriteSource's lines for the report. In a dry run it stays empty.
      failures[i] = qel::tools::WriteSource(
          root, source,
          [&](uint64_t written) {
            // Progress is shown only for drives with at least 8 MiB to write.
            if (total >= kLargeSourceBytes) {
              progress.Say("qelimport: " + drive + Megabytes(written) + " of " + Megabytes(total));
            }
          },
          stop_requested);
      progress.Clear();
    }
  }

  // The report is printed from the plan even in a dry run, so it says what would happen.
  std::cout << (dry_run ? "A dry run: nothing is written.\n" : "");
  for (size_t i = 0; i < sources.size(); ++i) {
    const ImportSource& source = sources[i];
    const Counts counts = CountOf(source);
    std::cout << source.letter << ": from " << PrintableText(source.given)
              << (source.image ? " (an image)" : " (a folder)") << ": "
              << Plural(counts.files, "file", "files")
              << (counts.replaced > 0 ? " (" + std::to_string(counts.replaced) + " replacing the drive's)" : "")
              << " and " << Plural(counts.folders, "new folder", "new folders")
              << (dry_run ? " to take" : " taken") << ", "
              << source.skipped.size() << " skipped, " << counts.kept.size() << " kept\n";
    for (const qel::tools::SkippedEntry& skipped : source.skipped) {
      std::cout << "  skipped " << PrintableText(skipped.dos_path) << ": " << PrintableText(skipped.why) << "\n";
    }
    for (const std::string& kept : counts.kept) std::cout << "  kept " << kept << "\n";
    for (const std::string& failure : failures[i]) std::cout << "  not written " << PrintableText(failure) << "\n";
    // A drive is fully taken only with nothing skipped, nothing kept with a reason, and no failed
    // writes.
    all_taken = all_taken && source.skipped.empty() && counts.kept.empty() && failures[i].empty();
  }
  if (stop_requested && !dry_run) {
    std::cout << "Stopped: what was written so far stays, each file whole; the rest is not "
                 "written.\n";
    all_taken = false;
  }
  // The launch report looks at the root together with the planned sources.
  const qel::tools::ImportedView view(root, sources);
  for (const std::string& line : qel::tools::ListReport(view)) std::cout << line << "\n";
  std::cout.flush();
  // Exit 0 also needs standard output to have been written without error.
  return all_taken && std::cout ? 0 : kNotAllTaken;
}
