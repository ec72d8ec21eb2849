// gorbel_bot: plays many games of the game with random input and checks each run's trace
// against the rules that must always hold. Prints the figures; exits 1 on any failure.
//
//   gorbel_bot [--runs N] [--min-games N] [--seed S] [--data DIR] [--run K] [--trace-dir DIR]
//              [--all-traces] [--require-coverage] [--max-seconds S]
//   gorbel_bot --check TRACE...   (rules that need the inputs are left out)
//   gorbel_bot --write-data DIR   (writes the stand-in game files it plays with)
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bot_host.h"
#include "live_view.h"
#include "platform/errors.h"
#include "platform/pc.h"
#include "rule_checker.h"
#include "run.h"
#include "synthetic_data.h"
#include "trace_pipe.h"

namespace {

using namespace gq;
using namespace gq::bot;

// The defaults describe the ordinary batch of runs. The -1 in onlyRun means no single run was
// asked for, and Parse refuses negative numbers, so it cannot be typed. A maxSeconds of 0 means no
// time limit, and a non-empty check or writeData turns main to another job.
struct Options {
  int runs = 300;
  int minGames = 1000;
  uint64_t seed = 1;
  std::string data;
  int onlyRun = -1;
  std::string traceDir;
  bool requireCoverage = false;
  bool allTraces = false;
  double maxSeconds = 0;
  std::vector<std::string> check;
  std::string writeData;
};

// Exits with 2, so a caller can tell a bad command line or a failed set-up from the 1 that reports
// failures in the game.
[[noreturn]] void Usage(const std::string& error) {
  std::cerr << "gorbel_bot: " << error << "\n"
            << "usage: gorbel_bot [--runs N] [--min-games N] [--seed S] [--data DIR] [--run K]\n"
            << "                  [--trace-dir DIR] [--all-traces] [--require-coverage]\n"
            << "                  [--max-seconds S]\n"
            << "       gorbel_bot --check TRACE...\n"
            << "       gorbel_bot --write-data DIR\n";
  std::exit(2);
}

Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Moves i on past the value it returns, so the loop does not read that value again as an
    // option. The next argument is taken whatever it looks like, even if it starts with dashes.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) Usage(a + " needs a value");
      return argv[++i];
    };
    auto number = [&]() -> long long {
      const std::string v = value();
      char* end = nullptr;
      const long long n = std::strtoll(v.c_str(), &end, 10);
      // For "12x" strtoll stops at the x, so *end is not the terminator and the number is refused.
      // An empty value needs its own test, because there end already points at the terminator.
      if (v.empty() || *end != '\0' || n < 0) Usage("bad number for " + a + ": " + v);
      return n;
    };
    if (a == "--runs") {
      o.runs = static_cast<int>(number());
    } else if (a == "--min-games") {
      o.minGames = static_cast<int>(number());
    } else if (a == "--seed") {
      o.seed = static_cast<uint64_t>(number());
    } else if (a == "--data") {
      o.data = value();
    } else if (a == "--run") {
      o.onlyRun = static_cast<int>(number());
    } else if (a == "--trace-dir") {
      o.traceDir = value();
    } else if (a == "--all-traces") {
      o.allTraces = true;
    } else if (a == "--require-coverage") {
      o.requireCoverage = true;
    } else if (a == "--max-seconds") {
      o.maxSeconds = static_cast<double>(number());
    } else if (a == "--write-data") {
      o.writeData = value();
    } else if (a == "--check") {
      while (i + 1 < argc) o.check.push_back(argv[++i]);
      // --check takes the rest of the command line as file names, so options have to stand before
      // it.
      if (o.check.empty()) Usage("--check needs trace files");
    } else {
      Usage("unknown argument " + a);
    }
  }
  return o;
}

// Prints what was added to v since index from, ten entries at most. With from = 5 and 18 entries
// it prints 5 to 14 and then says 3 more.
void PrintViolations(const std::vector<Violation>& v, std::size_t from, const std::string& where) {
  for (std::size_t i = from; i < v.size() && i < from + 10; ++i) {
    std::printf("FAIL %s at %.3f ms: [%s] %s\n", where.c_str(), v[i].t, v[i].rule.c_str(),
                v[i].detail.c_str());
  }
  if (v.size() > from + 10) std::printf("  ... and %zu more\n", v.size() - from - 10);
}

// One checker serves the whole list, each file being one run to it. Violations therefore pile up
// across files, and before marks where those of the current file begin.
int CheckFiles(const std::vector<std::string>& files) {
  RuleChecker checker(false);
  int failures = 0;
  for (const std::string& f : files) {
    std::ifstream in(f, std::ios::binary);
    if (!in) {
      std::printf("FAIL %s: cannot read it\n", f.c_str());
      ++failures;
      continue;
    }
    const std::size_t before = checker.violations().size();
    checker.BeginRun();
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
      ++n;
      // Blank lines are skipped after n has counted them, so the line numbers in the messages
      // match the file.
      if (line.empty()) continue;
      std::string error;
      auto r = ParseTraceLine(line, &error);
      if (!r) {
        std::printf("FAIL %s:%d: %s\n", f.c_str(), n, error.c_str());
        // A line that cannot be parsed counts as a failure and the reading goes on. The checker
        // never sees that record, so rule failures may follow from the gap.
        ++failures;
        continue;
      }
      checker.Feed(*r);
    }
    checker.EndRun();
    PrintViolations(checker.violations(), before, f);
  }
  // Added once after the loop, since the list already holds the violations of all files; adding it
  // per file would count the early ones again.
  failures += static_cast<int>(checker.violations().size());
  std::printf("%s\n", DescribeFigures(checker.figures(), 0).c_str());
  std::printf("failures found: %d\n", failures);
  return failures == 0 ? 0 : 1;
}

// The folder with the game files: --data, or a fresh one with the synthetic set.
struct DataDir {
  std::string path;
  bool temporary = false;
  ~DataDir() {
    if (temporary) {
      // The error_code form of remove_all reports a failed removal through ec instead of a
      // filesystem_error, which must not leave a destructor.
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  }
};

}  // namespace

// --check and --write-data are handled first and return without playing. Otherwise main prepares
// the data folder, moves into it, plays the runs one after another with a fresh Pc, view, pipe and
// host, and sums up. The checker outlives the runs, so its figures and violations cover the whole
// batch.
int main(int argc, char** argv) {
  const Options o = Parse(argc, argv);
  if (!o.check.empty()) return CheckFiles(o.check);
  if (!o.writeData.empty()) {
    std::string error;
    std::filesystem::create_directories(o.writeData);
    if (!WriteGameFiles(o.writeData, SyntheticGameFiles(), error)) Usage(error);
    return 0;
  }

  DataDir data;
  if (!o.data.empty()) {
    // Both folders given by the user are made absolute before the chdir below; a relative path
    // would afterwards be looked up inside the data folder.
    data.path = std::filesystem::absolute(o.data).string();
  } else {
    std::string tmpl = (std::filesystem::temp_directory_path() / "gorbel-bot-XXXXXX").string();
    // mkdtemp writes the final name over the X characters in place, so it needs the string's own
    // buffer and tmpl holds the real path afterwards.
    if (mkdtemp(tmpl.data()) == nullptr) Usage("cannot make a temporary folder");
    data.path = tmpl;
    // Set only for the folder made here, so the destructor leaves a folder given with --data
    // alone.
    data.temporary = true;
    std::string error;
    if (!WriteGameFiles(data.path, SyntheticGameFiles(), error)) Usage(error);
  }
  if (!o.traceDir.empty()) std::filesystem::create_directories(o.traceDir);
  const std::string traceDir =
      o.traceDir.empty() ? "" : std::filesystem::absolute(o.traceDir).string();
  if (chdir(data.path.c_str()) != 0) Usage("cannot use the data folder " + data.path);

  const auto start = std::chrono::steady_clock::now();
  auto elapsed = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  RuleChecker checker(true);
  int failedRuns = 0;
  // Enough runs for the games asked for, within a bound in case the runs come out short.
  for (int run = o.onlyRun >= 0 ? o.onlyRun : 0;; ++run) {
    // With the defaults the loop ends after 300 runs if they gave 1000 complete games, else goes
    // on until they have, up to 3000 runs. With --run K it plays just K.
    if (o.onlyRun >= 0
            ? run > o.onlyRun
            : (run >= o.runs &&
               checker.figures().finishedGames + checker.figures().quitGames >= o.minGames) ||
                  run >= 10 * o.runs) {
      break;
    }
    // Tested between runs only, so a run in progress is finished even when it goes past the limit.
    if (o.maxSeconds > 0 && elapsed() > o.maxSeconds) {
      std::printf("FAIL stopped after %.1f s, the limit (--max-seconds)\n", elapsed());
      ++failedRuns;
      break;
    }
    // Depends on nothing but the seed and the run number, so --run can repeat one run of a batch
    // alone. Seed 1 and run 5 give 1000008.
    const uint64_t runSeed = o.seed * 1000003u + static_cast<uint64_t>(run);
    const std::size_t before = checker.violations().size();
    checker.BeginRun();

    Pc pc;
    LiveView live;
    std::string badLine;
    std::unique_ptr<TracePipe> pipe;
    // The view and the checker get the same records, the view first.
    auto feed = [&](const TraceRecord& r) {
      live.Feed(r);
      checker.Feed(r);
    };
    pipe = std::make_unique<TracePipe>(
        feed, [&](const std::string& l) { badLine = l; }, !traceDir.empty());
    pc.trace.out = pipe.get();
    // The bot's inputs go into the same pipe as the game's records, so the checker can match each
    // effect with the input that came before it.
    BotHost host(pc, live, runSeed, [&](const TraceRecord& r) { pipe->Add(r); });
    pc.clock.startTicks = static_cast<uint32_t>(runSeed * 2654435761u % 1573040u);
    pc.host = &host;
    std::string crash;
    // The program reports its run-time errors on stderr; the checker reads them from the trace.
    std::ostringstream programErrors;
    std::streambuf* cerrBuf = std::cerr.rdbuf(programErrors.rdbuf());
    try {
      RunOnHost(pc, host);
    } catch (const BotStuck& e) {
      crash = std::string("stuck: ") + e.what();
    } catch (const std::exception& e) {
      crash = std::string("exception: ") + e.what();
    } catch (const ProgramEnd&) {
      crash = "ProgramEnd escaped the program";
    }
    // Has to happen before programErrors goes out of scope, or std::cerr would keep a pointer to a
    // destroyed buffer. The handlers above do not return, so control comes through here after a
    // caught failure too.
    std::cerr.rdbuf(cerrBuf);
    pc.host = nullptr;
    pc.trace.out = nullptr;
    if (!crash.empty()) {
      std::printf("FAIL run %d: %s\n", run, crash.c_str());
      ++failedRuns;
    } else {
      // Left out after a crash: such a run may well lack its exit record, and EndRun would report
      // that as a second failure.
      checker.EndRun();
    }
    if (!badLine.empty()) {
      std::printf("FAIL run %d: bad trace line %s\n", run, badLine.c_str());
      ++failedRuns;
    }
    const bool failed = checker.violations().size() > before || !crash.empty() || !badLine.empty();
    if (checker.violations().size() > before) {
      PrintViolations(checker.violations(), before, "run " + std::to_string(run));
    }
    // Without a trace folder --all-traces has no effect, and a failed run gets the command that
    // plays it again instead.
    if (failed || (o.allTraces && !traceDir.empty())) {
      if (!traceDir.empty()) {
        const std::string path = traceDir + "/run-" + std::to_string(run) + ".jsonl";
        std::ofstream(path, std::ios::binary) << pipe->text();
        std::printf("  trace written to %s\n", path.c_str());
      } else {
        std::printf("  to see it: gorbel_bot --seed %llu --run %d --trace-dir DIR\n",
                    static_cast<unsigned long long>(o.seed), run);
      }
    }
  }

  const Figures& f = checker.figures();
  // Counts failures, not failed runs: each broken rule adds one, and a run with both a crash and a
  // bad trace line adds two.
  const int failures = failedRuns + static_cast<int>(checker.violations().size());
  std::printf("gorbel_bot (seed %llu): %s\n", static_cast<unsigned long long>(o.seed),
              DescribeFigures(f, elapsed()).c_str());
  // Gaps are kept apart from the failures, so the last line printed speaks of the game's faults
  // alone while the exit code takes in both.
  int gaps = 0;
  if (o.requireCoverage) {
    for (const std::string& g : CoverageGaps(f)) {
      std::printf("FAIL never played: %s\n", g.c_str());
      ++gaps;
    }
    if (f.finishedGames + f.quitGames < o.minGames) {
      std::printf("FAIL only %d complete games, %d wanted\n", f.finishedGames + f.quitGames,
                  o.minGames);
      ++gaps;
    }
  }
  std::printf("failures found (crashes, hangs, broken rules): %d\n", failures);
  return failures + gaps == 0 ? 0 : 1;
}
