// qel-wall-ratio RUNS INPUT COMMAND-A... -- COMMAND-B...: runs the two
// commands one after the other, RUNS times each, alternating, every run with
// standard input from INPUT and its output thrown away, and prints the median
// wall time of each in milliseconds and their ratio A / B. On a shared machine
// only such a ratio, measured in one go, says something.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "benchmarks/median.h"

namespace {

using qel::bench::Median;

double RunOnce(char** command, const char* input) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    const int in = open(input, O_RDONLY);
    const int null = open("/dev/null", O_WRONLY);
    if (in < 0 || null < 0) _exit(127);
    dup2(in, 0), dup2(null, 1), dup2(null, 2);
    execvp(command[0], command);
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  const auto end = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 127) {
    std::fprintf(stderr, "qel-wall-ratio: %s did not run\n", command[0]);
    std::exit(1);
  }
  return std::chrono::duration<double, std::milli>(end - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  char** split = argc > 3 ? std::find_if(argv + 3, argv + argc,
                                         [](const char* a) { return std::strcmp(a, "--") == 0; })
                          : argv + argc;
  const int runs = argc > 1 ? std::atoi(argv[1]) : 0;
  if (argc < 6 || runs < 1 || split == argv + argc || split == argv + 3 ||
      split + 1 == argv + argc) {
    std::fputs("usage: qel-wall-ratio RUNS INPUT COMMAND-A... -- COMMAND-B...\n", stderr);
    return 2;
  }
  *split = nullptr;
  char** a = argv + 3;
  char** b = split + 1;
  RunOnce(a, argv[2]), RunOnce(b, argv[2]);  // caches warm for both
  std::vector<double> times_a, times_b;
  for (int i = 0; i < runs; ++i) {
    times_a.push_back(RunOnce(a, argv[2]));
    times_b.push_back(RunOnce(b, argv[2]));
  }
  const double median_a = Median(times_a), median_b = Median(times_b);
  std::printf("%.3f %.3f %.2f\n", median_a, median_b, median_a / median_b);
  return 0;
}
