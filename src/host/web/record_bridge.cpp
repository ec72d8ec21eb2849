// The practice record's core for the page (record.js): the page feeds it the run's trace lines
// and takes the finished games as JSON to keep in IndexedDB; it hands back the stored games as
// JSON and gets what its grown-ups' view draws, the CSV files included, and the record's export
// file (JSON lines, report/record_json.h), and has the games of a file to import read. The page
// keeps the storage and the drawing; the counting and the standings are the desktop's own code.
// The texts handed back stay valid until the next call of the same function.
#include <string>
#include <string_view>
#include <vector>

#include "host/common/who_is_playing.h"
#include "names/name_check.h"
#include "names/player_key.h"
#include "platform/trace.h"
#include "record/game_recorder.h"
#include "report/record_json.h"
#include "trace_reader/trace_record.h"

namespace {

gq::GameRecorder& Recorder() {
  static gq::GameRecorder recorder;
  return recorder;
}

// The games finished and not yet taken by the page.
std::vector<gq::GameRecord>& Finished() {
  static std::vector<gq::GameRecord> games;
  return games;
}

// The event's name, read without parsing the line: most lines (tones, ship steps) are not read.
std::string_view EventName(std::string_view line) {
  const std::size_t at = line.find("\"ev\":\"");
  if (at == std::string_view::npos) return {};
  const std::size_t end = line.find('"', at + 6);
  if (end == std::string_view::npos) return {};
  return line.substr(at + 6, end - (at + 6));
}

std::string& Text(int which) {
  static std::string texts[8];
  return texts[which];
}

}  // namespace

extern "C" {

// One line of the trace (JSON, without the line end). Returns 1 when a game has finished since
// the last gq_record_finished, else 0.
int gq_record_feed(const char* line, int length) {
  const std::string_view text(line, static_cast<std::size_t>(length));
  if (gq::RecorderReads(EventName(text))) {
    if (const std::optional<gq::TraceRecord> event = gq::ParseTraceLine(text)) {
      Recorder().Feed(*event);
      for (gq::GameRecord& g : Recorder().TakeFinished()) Finished().push_back(std::move(g));
    }
  }
  return Finished().empty() ? 0 : 1;
}

// Whether a game is in progress.
int gq_record_in_game() {
  return Recorder().InGame() ? 1 : 0;
}

// The games finished since the last call, a JSON array (of gq::GameJson), oldest first.
const char* gq_record_finished() {
  std::string& out = Text(0);
  out = "[";
  for (const gq::GameRecord& g : Finished()) out += (out.size() > 1 ? "," : "") + gq::GameJson(g);
  out += "]";
  Finished().clear();
  return out.c_str();
}

// The game in progress as it would be kept if the program ended now, or "" when there is none:
// the page keeps it, so that a closed tab keeps what was played.
const char* gq_record_in_progress() {
  std::string& out = Text(1);
  out.clear();
  if (!Recorder().InGame()) return out.c_str();
  gq::GameRecorder copy = Recorder();
  copy.EndOfProgram();
  for (const gq::GameRecord& g : copy.TakeFinished()) out = gq::GameJson(g);
  return out.c_str();
}

// The stored games (a JSON array, oldest first) in; what the grown-ups' view shows of them out
// (gq::RecordViewJson, with the page's address for what to practise next), or {"error": "..."}
// when the text is not an array of games.
const char* gq_record_view(const char* games, const char* page) {
  std::string& out = Text(2);
  const gq::Result<std::vector<gq::StoredGame>> read = gq::GamesFromJson(games);
  out = read ? gq::RecordViewJson(*read, page != nullptr ? page : "")
             : "{\"error\":" + gq::JsonString(read.error()) + "}";
  return out.c_str();
}

// The stored games (a JSON array, every player's) as the record's export file, with the device's
// name and the local time of the export; "" when the text is not an array of games.
const char* gq_record_export(const char* games, const char* device, const char* exported) {
  std::string& out = Text(3);
  const gq::Result<std::vector<gq::StoredGame>> read = gq::GamesFromJson(games);
  out = read ? gq::RecordLinesText(*read, device, exported) : std::string();
  return out.c_str();
}

// A file to import, read: {"device", "exported", "games": [gq::StoredGameJson objects]}, or
// {"error": "line 7: ..."} when it is not a record or is damaged.
const char* gq_record_import(const char* text) {
  std::string& out = Text(4);
  const gq::Result<gq::RecordLines> read = gq::RecordLinesFromText(text);
  if (!read) {
    out = "{\"error\":" + gq::JsonString(read.error()) + "}";
    return out.c_str();
  }
  // Every name of the file is a player's name as the desktop takes it (a game of no one aside).
  for (const gq::StoredGame& g : read->games) {
    if (g.player.empty()) continue;
    if (const std::string why = gq::WhyNotAPlayerName(g.player); !why.empty()) {
      // The refusal of a long name quotes it already.
      const std::string named = why.find('\'') == std::string::npos
                                    ? " ('" + gq::ShownName(g.player) + "')"
                                    : std::string();
      out = "{\"error\":" +
            gq::JsonString("game " + std::to_string(g.id) + " of the file is of a player whose " +
                           "name cannot be used: " + why + named) +
            "}";
      return out.c_str();
    }
  }
  out = "{\"device\":" + gq::JsonString(read->device) +
        ",\"exported\":" + gq::JsonString(read->exported) + ",\"games\":[";
  for (std::size_t i = 0; i < read->games.size(); ++i) {
    if (i > 0) out += ',';
    out += gq::StoredGameJson(read->games[i]);
  }
  out += "]}";
  return out.c_str();
}

// The player key of the name (names/player_key.h), as a JSON string: the page finds a child's
// games by it. The name is length bytes (it may hold a NUL, which the check refuses).
const char* gq_names_key(const char* name, int length) {
  std::string& out = Text(5);
  out = gq::JsonString(gq::PlayerKey(std::string_view(name, static_cast<std::size_t>(length))));
  return out.c_str();
}

// The name (length bytes) as the first letters typed are looked for in it, as a JSON string
// (host/common/who_is_playing.h: the desktop's type-ahead).
const char* gq_names_search_key(const char* name, int length) {
  std::string& out = Text(7);
  out = gq::JsonString(gq::NameSearchKey(std::string_view(name, static_cast<std::size_t>(length))));
  return out.c_str();
}

// Why the name (length bytes) cannot be a player's, in the desktop's words, or "", as a JSON
// string (names/name_check.h).
const char* gq_names_why_not(const char* name, int length) {
  std::string& out = Text(6);
  out = gq::JsonString(
      gq::WhyNotAPlayerName(std::string_view(name, static_cast<std::size_t>(length))));
  return out.c_str();
}
}
