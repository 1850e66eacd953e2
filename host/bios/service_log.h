#pragma once
// The service log: one line per palmtop service call, appended in call order
// to the file QEL_SERVICE_LOG names, so that tests can follow what QEL asked
// of the machine across processes.

#include <string>
#include <string_view>

namespace qel {

class ServiceLog {
 public:
  // An empty path logs nothing.
  explicit ServiceLog(std::string path) : path_(std::move(path)) {}
  // Whether lines are kept: a line no one keeps need not be formatted.
  bool on() const { return !path_.empty(); }
  void Append(std::string_view line) const;

 private:
  std::string path_;
};

}  // namespace qel
