// A console reporter that also keeps one counter of every run, so a benchmark
// program can print its cases side by side when all have run: the engine's
// follower pass next to the plain loop of the same maths, with their ratio.
// With --benchmark_repetitions the median of the repetitions is used.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

class SideBySideReporter : public benchmark::ConsoleReporter {
 public:
  explicit SideBySideReporter(std::string counter) : _counter(std::move(counter)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      auto it = run.counters.find(_counter);
      if (it == run.counters.end()) continue;
      const std::string name = run.run_name.function_name + "/" + run.run_name.args;
      if (run.run_type == Run::RT_Iteration) _values[name].push_back(it->second);
      // With --benchmark_report_aggregates_only the runs come as their median only.
      else if (run.aggregate_name == "median") _medians[name] = it->second;
    }
  }

  // The median of one case ("BM_PlainMoving/1000"); negative when it did not run.
  double Median(const std::string& name) const {
    if (auto m = _medians.find(name); m != _medians.end()) return m->second;
    auto it = _values.find(name);
    if (it == _values.end() || it->second.empty()) return -1;
    std::vector<double> v = it->second;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  }

 private:
  std::string _counter;
  std::map<std::string, std::vector<double>> _values;
  std::map<std::string, double> _medians;
};
