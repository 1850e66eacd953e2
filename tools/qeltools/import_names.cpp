#include "tools/qeltools/import_names.h"

#include <cctype>

#include "host/dosbox/dosbox_config.h"
#include "palmtop/dos_path.h"

namespace qel::tools {

std::string ImportNameProblem(std::string_view name) {
  // The host palmtop's own refusal comes first: such a name is neither
  // created nor renamed to on a drive, and DOSBox's reasons would miss some
  // ("a;b" is no 8.3 name, but first of all DOS refuses the ";").
  if (!IsCreatableDosName(name) || name == "." || name == "..") {
    return "\"" + std::string(name) + "\" has a character DOS refuses in names";
  }
  return DosboxNameProblem(name);
}

std::string DosNameKey(std::string_view name) {
  std::string key(name);
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return key;
}

}  // namespace qel::tools
