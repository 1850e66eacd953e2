#pragma once
// What the applications of an imported palmtop's list will do at their launch
// here, in the words the launch itself uses: the palmtop root as it stands
// once the import is done (the entries the import writes, over what the root
// holds), looked at without writing anything, so a dry run tells the same.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "palmtop/dos_path.h"
#include "tools/qeltools/import_tree.h"

namespace qel::tools {

class ImportedView {
 public:
  // `root` must exist; `sources` are planned (PlanSource).
  ImportedView(std::string root, const std::vector<ImportSource>& sources);

  struct Found {
    std::vector<std::string> names;  // below the drive's root, as they stand
    bool folder = false;
    bool executable = false;  // the host would run it
    std::string head;         // its first bytes, at most as many as asked
    uint64_t size = 0;
  };
  std::optional<Found> Find(const DosPath& path, size_t head_bytes = 0) const;
  // Whether any of the imported drives holds `path`.
  bool Imported(const DosPath& path) const;
  const std::string& root() const { return root_; }

 private:
  struct Taken {
    std::string tree;
    std::vector<std::string> source_names;
    std::vector<std::string> names;
    bool folder = false;
    bool executable = false;
    uint64_t size = 0;
  };
  std::string root_;
  std::map<std::string, Taken> taken_;  // by drive letter and upper-case names
  std::vector<int> drives_;
};

// The launch of the program at DOS path `path` with `tail`, as one line:
// what runs it, or why nothing does.
std::string LaunchVerdict(const ImportedView& view, std::string_view path, std::string_view tail);

// The whole report on the list file at its usual place: a line on the
// command interpreter, one per application (and its icon file), and what
// keeps DOSBox from every DOS program. Empty when the imported drives do not
// hold the list file.
std::vector<std::string> ListReport(const ImportedView& view);

// A text from outside (a name in a source, a list's text) made safe to print
// on a terminal: control bytes and bytes that are no UTF-8 as \xNN.
std::string PrintableText(std::string_view text);

}  // namespace qel::tools
