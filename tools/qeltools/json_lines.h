#pragma once
// JSON read with the line of every value, so that an error in a file a
// person edited can name the line and the field it is about. Fields are
// named as "applications[3].name".

#include <map>
#include <nlohmann/json.hpp>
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

// Throws ToolError with the line and column of a syntax error.
JsonWithLines ParseJsonWithLines(std::string_view text);

// "applications[3]" + "name" and "applications" + 3.
std::string FieldName(const std::string& parent, const std::string& key);
std::string FieldName(const std::string& parent, size_t index);

}  // namespace qel::tools
