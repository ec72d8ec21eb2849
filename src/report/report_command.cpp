#include "report/report_command.h"

#include <ctime>
#include <filesystem>
#include <iostream>

#include "files/atomic_file.h"
#include "record/record_session.h"
#include "record/store_sqlite.h"
#include "report/fact_standing.h"
#include "report/grid_picture.h"
#include "report/practise_next.h"
#include "report/report_files.h"

namespace gq {
namespace {

std::string LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return text;
}

}  // namespace

int RunReport(const CommandLine& c) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const std::string path =
      c.history.empty() ? DefaultHistoryPath() : fs::absolute(c.history, ec).string();
  const std::string player = c.player.empty() ? DefaultPlayerName() : c.player;
  if (!fs::exists(path, ec)) {
    std::cerr << "gorbel: there is no practice record at " << path << " yet\n";
    return 1;
  }
  std::string notice, error;
  const std::unique_ptr<HistoryStore> store = HistoryStore::Open(path, &notice, &error);
  if (!notice.empty()) std::cerr << "gorbel: " << notice << "\n";
  if (!store) {
    std::cerr << "gorbel: " << error << "\n";
    return 1;
  }

  if (c.forget) {
    const std::optional<int> deleted = store->ForgetPlayer(player, &error);
    if (!deleted) {
      std::cerr << "gorbel: cannot delete the record of " << player << " in " << path << ": "
                << error << "\n";
      return 1;
    }
    std::cout << "Deleted the practice record of " << player << " (" << *deleted
              << (*deleted == 1 ? " game" : " games") << ") from " << path << ".\n";
    return 0;
  }

  const std::optional<std::vector<StoredGame>> games = store->LoadGames(player, c.since, &error);
  if (!games) {
    std::cerr << "gorbel: cannot read " << path << ": " << error << "\n";
    return 1;
  }
  if (games->empty()) {
    std::cerr << "gorbel: no games of " << player << (c.since.empty() ? "" : " since " + c.since)
              << " in " << path;
    if (const auto players = store->Players(&error); players && !players->empty()) {
      std::cerr << " (players there:";
      for (const PlayerSummary& p : *players) {
        std::cerr << " " << p.player << " (" << p.games << ")";
      }
      std::cerr << ")";
    }
    std::cerr << "\n";
    return 1;
  }

  const fs::path out = c.out.empty() ? fs::current_path(ec) : fs::absolute(c.out, ec);
  fs::create_directories(out, ec);
  ReportInput in{player, c.since, path, LocalNow(), *games};
  const std::map<Fact, FactSummary> facts = SummariseFacts(in.games);
  const std::string png = EncodePng(DrawGrids(facts));
  const std::pair<const char*, std::string> files[] = {{"report.html", ReportHtml(in)},
                                                       {"grids.png", png},
                                                       {"facts.csv", FactsCsv(in.games)},
                                                       {"games.csv", GamesCsv(in.games)}};
  for (const auto& [name, contents] : files) {
    const std::string target = (out / name).string();
    if (contents.empty()) {
      std::cerr << "gorbel: cannot make " << target << "\n";
      return 1;
    }
    if (const std::string failure = WriteFileAtomically(target, contents); !failure.empty()) {
      std::cerr << "gorbel: " << failure << "\n";
      return 1;
    }
  }

  std::cout << "Practice record of " << player << ": " << in.games.size()
            << (in.games.size() == 1 ? " game" : " games") << ", "
            << in.games.front().game.startedAt.substr(0, 10) << " to "
            << in.games.back().game.startedAt.substr(0, 10) << "\n";
  const auto weakest = WeakestFacts(facts);
  if (weakest.empty()) {
    std::cout << "No fact asked " << kJudgedAfter
              << " times or more is learning or not known yet.\n";
  } else {
    std::cout << "The five weakest facts:\n";
    int n = 0;
    for (const auto& [f, s] : weakest)
      std::cout << "  " << ++n << ". " << FactInWords(f, s) << "\n";
  }
  std::cout << "Wrote:\n";
  for (const auto& file : files) std::cout << "  " << (out / file.first).string() << "\n";
  std::vector<Fact> weak;
  for (const auto& [f, t] : weakest) weak.push_back(f);
  if (auto next = SuggestPractice(weak, player)) std::cout << PractiseNextText(*next);
  return 0;
}

}  // namespace gq
