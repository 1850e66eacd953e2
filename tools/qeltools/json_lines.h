#pragma once
// JSON read with the line of every value, so that an error in a file a
// person edited can name the line and the field it is about. Fields are
// named as "applications[3].name".

#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qel::tools {

struct JsonWithLines {
  nlohmann::ordered_json value;
  std::map<std::string, int> lines;  // field name -> line of its value
  // Fields given twice in one object: JSON keeps only one, so they are errors.
  std::vector<std::string> duplicates;

  // The line of a field, or of the nearest enclosing one that has a line.
  int LineOf(const std::string& field) const;
};

// Arrays and objects nest at most this deep: a list's JSON needs four (the
// top object, "applications", an application, its "options", "raw" or
// "icon"). Deeper input is refused as soon as it is met, so memory stays
// linear in the input's size.
inline constexpr size_t kMaxJsonDepth = 4;

// A value the reader refused, with the field it was for and its line.
struct JsonValueError : std::runtime_error {
  JsonValueError(std::string field, int line, const std::string& what)
      : std::runtime_error(what), field(std::move(field)), line(line) {}
  std::string field;
  int line;
};

// Throws ToolError with the line and column of a syntax error, and
// JsonValueError for nesting deeper than kMaxJsonDepth and for a number too
// large to be read.
JsonWithLines ParseJsonWithLines(std::string_view text);

// "applications[3]" + "name" and "applications" + 3.
std::string FieldName(const std::string& parent, const std::string& key);
std::string FieldName(const std::string& parent, size_t index);

}  // namespace qel::tools
