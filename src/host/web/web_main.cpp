// The page's program: waits for the first key or click (browsers start sound only then), runs
// the game, and after it ends runs it again on the next key.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "adaptive_run.h"
#include "host/common/problem_rows.h"
#include "host/web/trace_sink.h"
#include "host/web/web_bridge.h"
#include "host/web/web_host.h"
#include "host/web/web_settings.h"
#include "i18n/language.h"
#include "i18n/translate.h"
#include "platform/pc.h"
#include "report/record_json.h"
#include "run.h"
#include "values/starting_values.h"

namespace {

gq::WebHost* activeHost = nullptr;

// The player's games the page keeps; when there are none, why tells the person playing (as for
// a new player).
std::vector<gq::GameRecord> StoredGames(std::string& why) {
  char* text = gq_web_stored_games();
  const gq::PageRecord record = gq::PageRecordFromJson(text != nullptr ? text : "");
  std::free(text);
  const std::string player = record.player.empty() ? "no name" : record.player;
  if (record.off) {
    why = gq::_("the page records no games (recording is off in the grown-ups' view)");
    return {};
  }
  if (!record.error.empty()) {
    why = gq::Fill(gq::_("this browser's practice record cannot be read (%s)"), {record.error});
    return {};
  }
  std::vector<gq::GameRecord> games;
  for (const gq::StoredGame& g : record.games) games.push_back(g.game);
  why = gq::Fill(gq::_("no games of %s in this browser's practice record yet"), {player});
  return games;
}

void NewPlayerNotice(gq::WebHost& host, const std::string& why) {
  const std::string notice =
      gq::Fill(gq::_("Adaptive practice: %s; playing as for a new player"), {why}) + ".";
  std::fprintf(stderr, "gorbel: %s\n", notice.c_str());  // in the browser's console
  host.Notify(notice);
}

}  // namespace

extern "C" const uint32_t* gq_web_frame() {
  return activeHost != nullptr ? activeHost->TakeFrame() : nullptr;
}

// For the problems shown large beside the picture (labels.js): the picture row of the middle of
// a ship's problem, and the height of its glyphs in rows.
extern "C" int gq_web_problem_row(int lane, int step, int kind) {
  return gq::ProblemMiddleRow(lane, step, kind);
}
extern "C" int gq_web_problem_glyph_rows() {
  return gq::kProblemGlyphRows;
}

int main() {
  // The page's language, for the texts the program shows on it.
  if (char* catalog = gq_web_catalog()) {
    const std::string text = catalog;
    std::free(catalog);
    const std::size_t end = text.find('\x1e');
    if (end != std::string::npos) {
      if (const gq::Status used = gq::UseTable(text.substr(0, end), text.substr(end + 1)); !used) {
        std::fprintf(stderr, "gorbel: %s\n", used.error().c_str());  // in the browser's console
      }
    }
  }
  {
    // Before the first key or tap, the page shows what the first run starts with, and says
    // which of its settings it cannot use.
    gq_web_setting_table(gq::SettingTableJson().c_str());
    const gq::StartingValues start = gq::PageStartingValues();
    gq_web_starting_values(gq::StartingValuesJson(start).c_str());
  }
  gq_web_wait_start();
  for (;;) {
    auto pc = std::make_unique<gq::Pc>();
    auto trace = std::make_unique<gq::PageTrace>();
    pc->clock.startTicks = gq_web_start_ticks();
    pc->trace.out = &trace->out;
    gq::WebHost host(*pc);
    pc->host = &host;
    activeHost = &host;
    const gq::StartingValues start = gq::PageStartingValues();
    gq::TellRunHead(pc->clock.startTicks, start);
    // Adaptive practice chooses from the games the page keeps of its player; without any (none
    // yet, or a record it cannot read) it plays as for a new player, and says so.
    std::unique_ptr<gq::adaptive::AdaptivePlay> adaptive;
    gq::ProblemSource problems;
    if (start.adaptive) {
      std::string why;
      const std::vector<gq::GameRecord> games = StoredGames(why);
      adaptive = gq::ScheduleAdaptiveFromRecord(start, games);
      problems = gq::AttachAdaptive(*adaptive, *pc, host);
      if (games.empty()) NewPlayerNotice(host, why);
      // A class's next child, chosen after a game: the next game is dealt from their games.
      host.onNextPlayer = [&] {
        std::string whyNot;
        const std::vector<gq::GameRecord> theirs = StoredGames(whyNot);
        gq::RescheduleAdaptiveFromRecord(*adaptive, start, theirs);
        if (theirs.empty()) NewPlayerNotice(host, whyNot);
      };
    }
    try {
      gq::RunOnHost(*pc, host, start, std::move(problems));
    } catch (const std::exception& e) {
      // Not a failure of the emulated PC but of this program: shown the same way.
      gq_web_ended(3, e.what());
    }
    gq_web_wait_restart();
    pc->trace.listeners.clear();
    activeHost = nullptr;
    pc->host = nullptr;
  }
}
