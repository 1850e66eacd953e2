#include "tools/qeltools/json_lines.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <set>

#include "tools/qeltools/tool_files.h"

namespace qel::tools {
namespace {

// Walks the text for the JSON reader and keeps how far it has read, which
// is where the value just handed to the parse callback ends.
class CountingIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  CountingIterator(const char* at, const char** furthest) : at_(at), furthest_(furthest) {}
  reference operator*() const { return *at_; }
  CountingIterator& operator++() {
    ++at_;
    *furthest_ = std::max(*furthest_, at_);
    return *this;
  }
  CountingIterator operator++(int) {
    CountingIterator before = *this;
    ++*this;
    return before;
  }
  bool operator==(const CountingIterator& other) const { return at_ == other.at_; }
  bool operator!=(const CountingIterator& other) const { return at_ != other.at_; }

 private:
  const char* at_;
  const char** furthest_;
};

struct Frame {
  std::string field;
  bool is_array = false;
  size_t next_index = 0;
  std::string key;
  std::set<std::string> keys;
};

}  // namespace

int JsonWithLines::LineOf(const std::string& field) const {
  std::string name = field;
  while (true) {
    const auto found = lines.find(name);
    if (found != lines.end()) return found->second;
    const size_t cut = name.find_last_of(".[");
    if (cut == std::string::npos) return name.empty() ? 1 : LineOf("");
    name.resize(cut);
  }
}

std::string FieldName(const std::string& parent, const std::string& key) {
  return parent.empty() ? key : parent + "." + key;
}

std::string FieldName(const std::string& parent, size_t index) {
  return parent + "[" + std::to_string(index) + "]";
}

JsonWithLines ParseJsonWithLines(std::string_view text) {
  JsonWithLines result;
  const char* furthest = text.data();
  std::vector<Frame> frames;
  // The line where the last token read ends: the reader may have looked one
  // character past it, so white space read ahead does not count.
  // Counted on from the last answer: values come in the order of the text.
  const char* counted_to = text.data();
  int newlines = 0;
  auto current_line = [&] {
    const char* end = furthest;
    while (end > text.data() && std::isspace(static_cast<unsigned char>(end[-1]))) --end;
    if (end < counted_to) {
      counted_to = text.data();
      newlines = 0;
    }
    newlines += static_cast<int>(std::count(counted_to, end, '\n'));
    counted_to = end;
    return 1 + newlines;
  };
  // The field the next value is for, counted as taken when `take`.
  auto next_field = [&](bool take = true) -> std::string {
    if (frames.empty()) return "";
    Frame& top = frames.back();
    if (!top.is_array) return FieldName(top.field, top.key);
    return FieldName(top.field, take ? top.next_index++ : top.next_index);
  };
  using Event = nlohmann::ordered_json::parse_event_t;
  auto callback = [&](int, Event event, nlohmann::ordered_json& parsed) {
    switch (event) {
      case Event::key: {
        Frame& top = frames.back();
        top.key = parsed.get<std::string>();
        if (!top.keys.insert(top.key).second) {
          result.duplicates.push_back(FieldName(top.field, top.key));
        }
        break;
      }
      case Event::value:
        result.lines[next_field()] = current_line();
        break;
      case Event::object_start:
      case Event::array_start: {
        const std::string field = next_field();
        result.lines[field] = current_line();
        if (frames.size() == kMaxJsonDepth) {
          throw JsonValueError(field, result.lines[field],
                               "nested deeper than the " + std::to_string(kMaxJsonDepth) +
                                   " levels of arrays and objects a list's JSON has");
        }
        frames.push_back(Frame{field, event == Event::array_start, 0, {}, {}});
        break;
      }
      case Event::object_end:
      case Event::array_end:
        frames.pop_back();
        break;
    }
    return true;
  };
  try {
    result.value = nlohmann::ordered_json::parse(
        CountingIterator(text.data(), &furthest),
        CountingIterator(text.data() + text.size(), &furthest), callback);
  } catch (const nlohmann::ordered_json::out_of_range& error) {
    // The reader stops inside a number it cannot hold ("1e999"), before it
    // hands the value over: the field is the one it was for.
    std::string message = error.what();
    const size_t quote = message.find('\'');
    const std::string number = quote == std::string::npos
                                   ? ""
                                   : message.substr(quote + 1, message.rfind('\'') - quote - 1);
    throw JsonValueError(next_field(false), current_line(),
                         number.empty() ? "a number too large to be read"
                                        : number + " is a number too large to be read");
  } catch (const nlohmann::ordered_json::parse_error& error) {
    std::string message = error.what();
    // "[json.exception.parse_error.101] parse error at line 3, column 5: ..."
    const size_t start = message.find("] ");
    if (start != std::string::npos) message.erase(0, start + 2);
    throw ToolError(message);
  }
  return result;
}

}  // namespace qel::tools
