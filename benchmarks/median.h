#pragma once
// The median of a measure's runs, which the wall-time programs print: a
// run or two slowed by the rest of the machine does not move it.

#include <algorithm>
#include <vector>

namespace qel::bench {

inline double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  const size_t middle = times.size() / 2;
  return times.size() % 2 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
}

}  // namespace qel::bench
