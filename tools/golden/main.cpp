// gorbel_golden: compares a run of a golden script with its frozen trace and dumps.
//
//   gorbel_golden check NAME FROZEN_DIR RUN_DIR [--pictures DIR]
//       The test: every frozen event (kind, time, every frozen field) and every frozen dump
//       must be as frozen; new event kinds and new fields are passed over and named. Exit 1
//       with a message naming the event or dump on any difference.
//   gorbel_golden changes NAME FROZEN_DIR RUN_DIR [--pictures DIR]
//       For the regeneration: prints what changed (events added, removed, altered, moved in
//       time; dumps that differ). Exit 0.
// Both directories hold trace.jsonl and the *.scr dumps; --pictures writes a PNG of each
// differing dump there (frozen | now | difference in magenta).
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "dump_diff.h"
#include "trace_diff.h"

namespace {

namespace fs = std::filesystem;
using namespace gq::golden;

constexpr int kFailuresShown = 5;
constexpr int kChangesShown = 20;

std::vector<std::string> DumpNames(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() == ".scr") names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Compares the dumps of both runs; returns the lines describing each difference.
std::vector<std::string> CompareAllDumps(const fs::path& frozenDir, const fs::path& runDir,
                                         const std::string& pictures) {
  std::vector<std::string> out;
  const std::vector<std::string> frozen = DumpNames(frozenDir), now = DumpNames(runDir);
  for (const std::string& name : frozen) {
    if (!fs::exists(runDir / name)) {
      out.push_back("dump " + name + " was not written");
      continue;
    }
    const auto a = LoadDump((frozenDir / name).string()), b = LoadDump((runDir / name).string());
    const auto d = CompareDumps(a, b);
    if (!d) continue;
    std::string line = "dump " + name;
    if (d->pixels > 0) {
      line += " differs in " + std::to_string(d->pixels) + " pixels, first at (" +
              std::to_string(d->firstX) + "," + std::to_string(d->firstY) + ")";
    } else {
      line += " differs in its header";
    }
    if (!pictures.empty()) {
      fs::create_directories(pictures);
      const fs::path png = fs::path(pictures) / (fs::path(name).stem().string() + ".diff.png");
      WriteDifferencePicture(png.string(), a, b);
      line += "; picture: " + png.string();
    }
    out.push_back(line);
  }
  for (const std::string& name : now) {
    if (!std::binary_search(frozen.begin(), frozen.end(), name)) {
      out.push_back("dump " + name + " is new (not frozen)");
    }
  }
  return out;
}

std::string Counts(const std::map<std::string, int>& counts) {
  std::string s;
  for (const auto& [name, n] : counts) {
    s += (s.empty() ? "" : ", ") + name + " (" + std::to_string(n) + ")";
  }
  return s;
}

int Check(const std::string& name, const fs::path& frozenDir, const fs::path& runDir,
          const std::string& pictures) {
  const Trace frozen = LoadTrace((frozenDir / "trace.jsonl").string());
  const Trace now = LoadTrace((runDir / "trace.jsonl").string());
  const TraceCheck check = CheckTrace(frozen, now, kFailuresShown);
  const std::vector<std::string> dumps = CompareAllDumps(frozenDir, runDir, pictures);
  const std::string prefix = "golden " + name + ": ";
  for (const std::string& f : check.failures) std::cout << prefix << f << "\n";
  if (check.differing > static_cast<int>(check.failures.size())) {
    std::cout << prefix << "... " << check.differing - static_cast<int>(check.failures.size())
              << " more events differ\n";
  }
  for (const std::string& d : dumps) std::cout << prefix << d << "\n";
  if (!check.passedKinds.empty()) {
    std::cout << prefix << "new event kinds passed over: " << Counts(check.passedKinds) << "\n";
  }
  if (!check.passedFields.empty()) {
    std::cout << prefix << "new fields passed over: " << Counts(check.passedFields) << "\n";
  }
  const bool ok = check.differing == 0 && dumps.empty();
  std::cout << prefix << frozen.events.size() << " frozen events and "
            << DumpNames(frozenDir).size() << " dumps " << (ok ? "hold" : "compared: DIFFERENT")
            << "\n";
  return ok ? 0 : 1;
}

int Changes(const std::string& name, const fs::path& frozenDir, const fs::path& runDir,
            const std::string& pictures) {
  const std::string prefix = "golden " + name + ": ";
  std::vector<std::string> lines;
  if (!fs::exists(frozenDir / "trace.jsonl")) {
    std::cout << prefix << "new golden\n";
    return 0;
  }
  const Trace frozen = LoadTrace((frozenDir / "trace.jsonl").string());
  const Trace now = LoadTrace((runDir / "trace.jsonl").string());
  lines = DescribeChanges(frozen, now, kChangesShown);
  for (const std::string& d : CompareAllDumps(frozenDir, runDir, pictures)) lines.push_back(d);
  if (lines.empty()) std::cout << prefix << "unchanged\n";
  for (const std::string& line : lines) std::cout << prefix << line << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string pictures;
  auto p = std::find(args.begin(), args.end(), "--pictures");
  if (p != args.end() && p + 1 != args.end()) {
    pictures = *(p + 1);
    args.erase(p, p + 2);
  }
  if (args.size() != 4 || (args[0] != "check" && args[0] != "changes")) {
    std::cerr << "usage: gorbel_golden check|changes NAME FROZEN_DIR RUN_DIR [--pictures DIR]\n";
    return 2;
  }
  try {
    if (args[0] == "check") return Check(args[1], args[2], args[3], pictures);
    return Changes(args[1], args[2], args[3], pictures);
  } catch (const std::exception& e) {
    std::cout << "golden " << args[1] << ": " << e.what() << "\n";
    return 1;
  }
}
