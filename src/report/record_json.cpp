/*
 * Moves stored games between JSON text and StoredGame values, and builds the JSON the grown-ups'
 * view draws from. Text goes through Reader into a tree of Json nodes, and GameOf turns a node
 * into a checked game. The page's arrays are read leniently, dropping what does not fit, while a
 * file of record lines is read strictly and refused at its first bad line. Writing goes the other
 * way through JsonOut, with FactKeyOf naming the facts in the form FactOfKey accepts.
 */
#include "report/record_json.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

#include "platform/trace.h"
#include "record/game_recorder.h"
#include "report/fact_standing.h"
#include "report/practise_next.h"
#include "report/record_csv.h"
#include "report/report_files.h"
#include "trace_reader/json_scan.h"

namespace gq {
namespace {

// ---- Reading: a small JSON reader, enough for the page's stored games ---------------------

struct JsonMember;

// One node of the parsed text; kind tells which of the other fields holds the value. Members keep
// the order and the repeats of the text.
struct Json {
  enum class Kind { Null, Bool, Number, String, Array, Object } kind = Kind::Null;
  bool flag = false;
  double number = 0;
  std::string text;
  std::vector<Json> items;
  // A vector of a type declared here and defined below, as a pair holding Json itself would be
  // an incomplete type for some standard libraries.
  std::vector<JsonMember> members;

  const Json* Find(std::string_view key) const;
};

struct JsonMember {
  std::string key;
  Json value;
};

// Returns the first member of that name, so a repeated name's later values are not seen here.
// nullptr means absent, which differs from a member present with the value null.
const Json* Json::Find(std::string_view key) const {
  for (const auto& [k, v] : members) {
    if (k == key) return &v;
  }
  return nullptr;
}

// Deeper than this is no stored game: the reader stops rather than run out of stack.
constexpr int kMaxDepth = 32;

// A recursive reader over one text, for a single use: i_ only moves forward. A method that fails
// records why and returns false, and its callers return false in turn, so the tree may be half
// filled after a failure and must not be used.
class Reader {
 public:
  explicit Reader(std::string_view s) : s_(s) {}

  bool Document(Json& out) {
    if (!Value(out, 0)) return false;
    Blanks();
    // Without this, a whole value followed by more text, such as "[] x", would pass.
    if (i_ != s_.size()) return Fail("text after the end");
    return true;
  }
  const std::string& error() const { return error_; }

 private:
  bool Fail(const char* what) {
    // The first reason is kept, as it is the closest to the trouble. The position counts bytes
    // from 0.
    if (error_.empty()) error_ = std::string(what) + " at character " + std::to_string(i_);
    return false;
  }
  void Blanks() { SkipJsonBlanks(s_, i_); }
  bool Word(std::string_view w) {
    // Only the word's own letters are compared; "truex" passes here and is refused by the caller,
    // which finds x where a comma, a bracket or the end belongs.
    if (s_.substr(i_, w.size()) != w) return Fail("an unknown word");
    i_ += w.size();
    return true;
  }
  bool String(std::string& out) {
    const char* what = nullptr;
    // Fail returns false, so the whole expression is false exactly when the scan failed, with the
    // reason recorded.
    return ScanJsonString(s_, i_, out, what) || Fail(what);
  }
  bool Number(Json& out) {
    const char* what = nullptr;
    out.kind = Json::Kind::Number;
    return ScanJsonNumber(s_, i_, out.number, what) || Fail(what);
  }
  // Reads one value starting at i_ and leaves i_ just past it. out must be a fresh Json, since
  // members and items are appended and null sets nothing. The outermost value has depth 0; in an
  // array of stored games a time in foundMs lies at depth 5, far below the limit.
  bool Value(Json& out, int depth) {
    if (depth > kMaxDepth) return Fail("nesting too deep");
    Blanks();
    if (i_ >= s_.size()) return Fail("the end of the text");
    const char c = s_[i_];
    if (c == '{') {
      out.kind = Json::Kind::Object;
      ++i_;
      Blanks();
      if (i_ < s_.size() && s_[i_] == '}') return ++i_, true;
      // After a comma the loop insists on another name, so {"a":1,} is refused.
      for (;;) {
        Blanks();
        if (i_ >= s_.size() || s_[i_] != '"') return Fail("a member without a name");
        std::string key;
        if (!String(key)) return false;
        Blanks();
        if (i_ >= s_.size() || s_[i_++] != ':') return Fail("a member without ':'");
        Json v;
        if (!Value(v, depth + 1)) return false;
        out.members.push_back(JsonMember{std::move(key), std::move(v)});
        Blanks();
        if (i_ < s_.size() && s_[i_] == ',') {
          ++i_;
          continue;
        }
        if (i_ < s_.size() && s_[i_] == '}') return ++i_, true;
        return Fail("an object without its end");
      }
    }
    if (c == '[') {
      out.kind = Json::Kind::Array;
      ++i_;
      Blanks();
      if (i_ < s_.size() && s_[i_] == ']') return ++i_, true;
      for (;;) {
        Json v;
        if (!Value(v, depth + 1)) return false;
        out.items.push_back(std::move(v));
        Blanks();
        if (i_ < s_.size() && s_[i_] == ',') {
          ++i_;
          continue;
        }
        if (i_ < s_.size() && s_[i_] == ']') return ++i_, true;
        return Fail("an array without its end");
      }
    }
    if (c == '"') {
      out.kind = Json::Kind::String;
      return String(out.text);
    }
    if (c == 't' || c == 'f') {
      out.kind = Json::Kind::Bool;
      out.flag = c == 't';
      return Word(c == 't' ? "true" : "false");
    }
    // kind is Null from the start, so only the word has to be checked.
    if (c == 'n') return Word("null");
    return Number(out);
  }

  std::string_view s_;
  std::size_t i_ = 0;
  std::string error_;
};

// Counts are whole numbers from 0 up to this; anything else does not fit.
constexpr double kMaxCount = 1e9;

// Accepts 3 and 3.0, refuses 2.5, -1 and text. The range is checked before the cast because
// turning a double too large for an int into one is undefined; 1e9 fits. out keeps its value on
// refusal.
bool CountValue(const Json& v, int& out) {
  if (v.kind != Json::Kind::Number || v.number < 0 || v.number > kMaxCount ||
      v.number != std::floor(v.number)) {
    return false;
  }
  out = static_cast<int>(v.number);
  return true;
}

// A count: a whole number in range; missing counts are 0 (older pages kept fewer).
bool Count(const Json& object, std::string_view key, int& out) {
  // Only an absent count becomes 0; one that is present but null or text is refused.
  const Json* v = object.Find(key);
  out = 0;
  return v == nullptr || CountValue(*v, out);
}

// "multiply 7 8", "divide 56 7".
std::optional<Fact> FactOfKey(std::string_view key) {
  char op[16] = {};
  int first = -1, second = -1;
  char rest = 0;
  const std::string text(key);
  // Exactly three fields must be read: the final %c catches anything after the second number, so
  // "multiply 7 8x" gives 4 and is refused. The width 15 leaves room in op for the closing NUL.
  if (std::sscanf(text.c_str(), "%15s %d %d%c", op, &first, &second, &rest) != 3) {
    return std::nullopt;
  }
  const std::string name = op;
  if ((name != "multiply" && name != "divide") || first < 0 || first > 999 || second < 0 ||
      second > 999) {
    return std::nullopt;
  }
  const Fact f{name == "multiply" ? FactOperation::Multiply : FactOperation::Divide, first, second};
  // Writing the fact again and comparing also refuses extra spaces, plus signs and anything behind
  // a NUL, which sscanf does not see. Each fact thus has one spelling.
  if (FactKeyOf(f) != key) return std::nullopt;  // "multiply 07 8" is no key the page wrote
  return f;
}

// Takes a tally whole or not at all: one bad count, time or confused fact gives nullopt, and
// GameOf decides whether that costs the fact or the game.
std::optional<FactTally> TallyOf(const Json& t) {
  if (t.kind != Json::Kind::Object) return std::nullopt;
  FactTally out;
  if (!Count(t, "shown", out.shown) || !Count(t, "hit", out.hit) ||
      !Count(t, "firedAtWrongly", out.firedAtWrongly) ||
      !Count(t, "reachedBuilding", out.reachedBuilding) || !Count(t, "asked", out.asked) ||
      !Count(t, "found", out.found) || !Count(t, "firstChance", out.firstChance) ||
      !Count(t, "foundElsewhere", out.foundElsewhere)) {
    return std::nullopt;
  }
  if (const Json* ms = t.Find("foundMs")) {
    if (ms->kind != Json::Kind::Array) return std::nullopt;
    for (const Json& m : ms->items) {
      int n = 0;
      if (!CountValue(m, n)) return std::nullopt;
      out.foundMs.push_back(n);
    }
  }
  if (const Json* taken = t.Find("takenFor")) {
    if (taken->kind != Json::Kind::Object) return std::nullopt;
    for (const auto& [key, n] : taken->members) {
      const std::optional<Fact> f = FactOfKey(key);
      int times = 0;
      if (!f || !CountValue(n, times)) return std::nullopt;
      // A count of 0 makes no entry, so a fact in takenFor was really taken for this one at least
      // once. Repeated keys add up.
      if (times > 0) out.takenFor[*f] += times;
    }
  }
  return out;
}

// A member of another kind counts as absent and gives the fallback, never a failure. Callers that
// must tell the two apart have to look at the node themselves, as RecordLinesFromText does for uid
// and player.
std::string TextOf(const Json& object, std::string_view key, std::string fallback) {
  const Json* v = object.Find(key);
  return v != nullptr && v->kind == Json::Kind::String ? v->text : fallback;
}

// The caller puts the fallback in out beforehand, and out changes only when a fitting number is
// found. Up to 1e15 a double holds every whole number exactly, so the cast loses nothing.
bool WholeOf(const Json& object, std::string_view key, int64_t& out) {
  const Json* v = object.Find(key);
  if (v == nullptr) return true;  // the fallback stays
  if (v->kind != Json::Kind::Number || std::fabs(v->number) > 1e15 ||
      v->number != std::floor(v->number)) {
    return false;
  }
  out = static_cast<int64_t>(v->number);
  return true;
}

// A stored game; a fact that does not fit is left out, the game kept, unless strict (a file of
// record lines, where it is damage). Fails with what did not fit.
Result<StoredGame> GameOf(const Json& g, bool strict = false) {
  const auto refuse = [](const char* what) { return Error{what}; };
  if (g.kind != Json::Kind::Object) return refuse("not a game (no JSON object)");
  StoredGame out;
  out.player = TextOf(g, "player", "");
  out.uid = TextOf(g, "uid", "");
  out.device = TextOf(g, "device", "");
  // Kept by a page before games had their own id: known by its page id.
  if (const Json* id = g.Find("id");
      out.uid.empty() && id != nullptr && id->kind == Json::Kind::String && !id->text.empty()) {
    out.uid = std::string(kPageUidPrefix) + id->text;
  }
  GameRecord& r = out.game;
  // From here to the counts, a bad value refuses the whole game in both modes; a missing one is 0.
  if (!WholeOf(g, "startedUnix", r.startedUnix)) return refuse("a bad startedUnix");
  r.startedAt = TextOf(g, "startedAt", "");
  r.ending = TextOf(g, "ending", "");
  int64_t played = 0;
  if (!WholeOf(g, "playedMs", played) || played < 0) return refuse("a bad playedMs");
  r.playedMs = played;
  if (!Count(g, "hits", r.hits) || !Count(g, "misses", r.misses) || !Count(g, "rounds", r.rounds)) {
    return refuse("a bad count of hits, misses or rounds");
  }
  // The classic settings go in first, and each setting found replaces its own. One that is absent
  // or of the wrong kind keeps the classic value, in strict reading too.
  r.settings = ClassicSettings();
  if (const Json* s = g.Find("settings"); s != nullptr && s->kind == Json::Kind::Object) {
    int64_t n = 0;
    // n is loaded with the present value first, since WholeOf reports success for an absent member
    // without touching n.
    if (n = r.settings.skill; WholeOf(*s, "skill", n)) r.settings.skill = static_cast<int>(n);
    if (n = r.settings.range; WholeOf(*s, "range", n)) r.settings.range = static_cast<int>(n);
    if (n = r.settings.minutes; WholeOf(*s, "minutes", n)) r.settings.minutes = static_cast<int>(n);
    if (const Json* j = s->Find("joystick"); j != nullptr && j->kind == Json::Kind::Bool) {
      r.settings.joystick = j->flag;
    }
    r.settings.tables = TextOf(*s, "tables", r.settings.tables);
    r.settings.ops = TextOf(*s, "ops", r.settings.ops);
    // Kept only for an adaptive game: a game without it was dealt as the classic game deals.
    if (const Json* a = s->Find("adaptive"); a != nullptr && a->kind == Json::Kind::Bool) {
      r.settings.adaptive = a->flag;
    }
  }
  // Read before the facts, because the loop below needs it to decide which counts to keep. Absent
  // means false.
  const Json* counted = g.Find("asksCounted");
  r.asksCounted = counted != nullptr && counted->kind == Json::Kind::Bool && counted->flag;
  // A game without its rule was kept before the rule changed: the earlier rule judged it.
  int64_t rule = static_cast<int64_t>(ChanceRule::FirstFacing);
  // When the number is bad and reading is lenient, rule still holds FirstFacing, as WholeOf leaves
  // it alone.
  if (!WholeOf(g, "chanceRule", rule) && strict) return refuse("a bad chanceRule");
  r.chanceRule = ChanceRuleOf(rule);
  const Json* facts = g.Find("facts");
  if (strict && facts != nullptr && facts->kind != Json::Kind::Object) return refuse("bad facts");
  if (facts != nullptr && facts->kind == Json::Kind::Object) {
    for (const auto& [key, t] : facts->members) {
      const std::optional<Fact> f = FactOfKey(key);
      std::optional<FactTally> tally = TallyOf(t);
      if (!f || !tally) {
        if (strict) return refuse(!f ? "a fact that is no fact" : "a fact with bad counts");
        continue;  // a fact that does not fit is left out, the game kept
      }
      if (!r.asksCounted) {
        // What an older page kept: the asks, if any came along, are not trusted.
        const FactTally old = *tally;
        tally = FactTally{};
        tally->shown = old.shown;
        tally->hit = old.hit;
        tally->firedAtWrongly = old.firedAtWrongly;
        tally->reachedBuilding = old.reachedBuilding;
      }
      // In strict reading such a fact stays in, so that ImpossibleInGame sees it below.
      if (!IsGameFact(*f) && !strict) continue;  // as a fact that does not fit
      // Adds rather than assigns: a fact named twice in the text has both its tallies summed.
      r.facts[*f] += *tally;
    }
  }
  // Comes last because it judges the finished game, settings and facts together. A reason given
  // here refuses the game in both modes.
  if (const std::string why = ImpossibleInGame(r); !why.empty()) return Error{"a game with " + why};
  return out;
}

// The games of a JSON array, numbered from 1; those that do not fit are left out.
std::vector<StoredGame> GamesOfArray(const Json& array) {
  std::vector<StoredGame> games;
  for (const Json& g : array.items) {
    Result<StoredGame> game = GameOf(g);
    if (!game) continue;
    // Numbered by the games kept, so there are no gaps: when the second of three is refused, the
    // others get 1 and 2. The page's own id is not used here.
    game->id = static_cast<int64_t>(games.size()) + 1;
    games.push_back(std::move(*game));
  }
  return games;
}

// ---- Writing --------------------------------------------------------------------------------

// Writes JSON member by member, the commas where they belong. Calls, not long chains of string
// sums: the page's program stays small.
class JsonOut {
 public:
  // Sets first_ again after the colon, so that the value which follows writes no comma.
  // Key("a").Int(1) and then Key("b").Int(2) give "a":1,"b":2.
  JsonOut& Key(std::string_view key) {
    Separate();
    out_ += JsonString(key);
    out_ += ':';
    first_ = true;
    return *this;
  }
  void Open(char bracket) {
    Separate();
    out_ += bracket;
    first_ = true;
  }
  // After a closing bracket the next sibling needs a comma, even when the bracket closed an empty
  // list.
  void Close(char bracket) {
    out_ += bracket;
    first_ = false;
  }
  void Int(int64_t n) {
    Separate();
    out_ += std::to_string(n);
  }
  void Text(std::string_view text) {
    Separate();
    out_ += JsonString(text);
  }
  void Flag(bool flag) {
    Separate();
    out_ += flag ? "true" : "false";
  }
  // Moves the text out, so the writer is finished with after this call.
  std::string Take() { return std::move(out_); }

 private:
  void Separate() {
    if (!first_) out_ += ',';
    first_ = false;
  }
  std::string out_;
  bool first_ = true;
};

// RecordViewJson writes its "standings" list from this array, in this order; a standing missing
// here would be missing from that list.
constexpr Standing kStandingsInOrder[] = {Standing::NotKnown, Standing::Learning, Standing::Known,
                                          Standing::TooFew, Standing::NotAsked};

}  // namespace

// FactOfKey compares what it reads with this text, so a change to the format here would make it
// refuse the keys of games already stored.
std::string FactKeyOf(const Fact& f) {
  return std::string(OperationName(f.operation)) + " " + std::to_string(f.first) + " " +
         std::to_string(f.second);
}

// The text must begin with "{" and go straight on with a member, because StoredGameJson cuts off
// the first character and joins the rest to its own members.
std::string GameJson(const GameRecord& game, bool zerosLeftOut) {
  const GameSettingsRecord& s = game.settings;
  JsonOut j;
  j.Open('{');
  j.Key("startedUnix").Int(game.startedUnix);
  j.Key("startedAt").Text(game.startedAt);
  j.Key("settings").Open('{');
  j.Key("skill").Int(s.skill);
  j.Key("range").Int(s.range);
  j.Key("minutes").Int(s.minutes);
  j.Key("joystick").Flag(s.joystick);
  j.Key("tables").Text(s.tables);
  j.Key("ops").Text(s.ops);
  if (s.adaptive) j.Key("adaptive").Flag(true);
  j.Close('}');
  j.Key("ending").Text(game.ending);
  j.Key("hits").Int(game.hits);
  j.Key("misses").Int(game.misses);
  j.Key("rounds").Int(game.rounds);
  j.Key("playedMs").Int(game.playedMs);
  j.Key("asksCounted").Flag(game.asksCounted);
  j.Key("chanceRule").Int(static_cast<int>(game.chanceRule));
  j.Key("facts").Open('{');
  // Leaving out zeros loses nothing, since Count reads an absent count as 0.
  const auto count = [&j, zerosLeftOut](std::string_view key, int n) {
    if (n != 0 || !zerosLeftOut) j.Key(key).Int(n);
  };
  for (const auto& [f, t] : game.facts) {
    j.Key(FactKeyOf(f)).Open('{');
    count("shown", t.shown);
    count("hit", t.hit);
    count("firedAtWrongly", t.firedAtWrongly);
    count("reachedBuilding", t.reachedBuilding);
    count("asked", t.asked);
    count("found", t.found);
    count("firstChance", t.firstChance);
    count("foundElsewhere", t.foundElsewhere);
    if (!t.foundMs.empty() || !zerosLeftOut) {
      j.Key("foundMs").Open('[');
      for (int ms : t.foundMs) j.Int(ms);
      j.Close(']');
    }
    if (!t.takenFor.empty() || !zerosLeftOut) {
      j.Key("takenFor").Open('{');
      for (const auto& [other, n] : t.takenFor) j.Key(FactKeyOf(other)).Int(n);
      j.Close('}');
    }
    j.Close('}');
  }
  j.Close('}');
  j.Close('}');
  return j.Take();
}

// Only a broken text or one that is no array fails here. A bad element inside the array is dropped
// by GamesOfArray without an error.
Result<std::vector<StoredGame>> GamesFromJson(std::string_view json) {
  Json doc;
  Reader reader(json);
  if (!reader.Document(doc)) return Error{"the stored games are not JSON: " + reader.error()};
  if (doc.kind != Json::Kind::Array) return Error{"the stored games are not a JSON array"};
  return GamesOfArray(doc);
}

PageRecord PageRecordFromJson(std::string_view json) {
  PageRecord out;
  Json doc;
  Reader reader(json);
  if (!reader.Document(doc) || doc.kind != Json::Kind::Object) {
    // Text that is good JSON but no object, such as [], leaves the reader's error empty, so no
    // reason is added after the colon.
    out.error = "the page's answer is not a JSON object" +
                (reader.error().empty() ? std::string() : ": " + reader.error());
    return out;
  }
  out.player = TextOf(doc, "player", "");
  out.error = TextOf(doc, "error", "");
  const Json* off = doc.Find("off");
  out.off = off != nullptr && off->kind == Json::Kind::Bool && off->flag;
  // Returns before the games are looked for, as their absence is no error when recording is off.
  if (out.off) return out;
  const Json* games = doc.Find("games");
  if (out.error.empty() && (games == nullptr || games->kind != Json::Kind::Array)) {
    out.error = "the page's answer holds no games";
  }
  // games points to an array here: if it did not, the check above would have set error. An error
  // the page itself sent also leaves the games unread.
  if (out.error.empty()) out.games = GamesOfArray(*games);
  return out;
}

std::string StoredGameJson(const StoredGame& game) {
  std::string out = "{\"uid\":" + JsonString(game.uid) + ",\"player\":" + JsonString(game.player);
  if (!game.device.empty()) out += ",\"device\":" + JsonString(game.device);
  const std::string rest = GameJson(game.game, true);
  out += ',';
  // Appends from the second character on, skipping the "{" of GameJson; its closing "}" then ends
  // the joined object.
  out.append(rest, 1);
  return out;
}

std::string RecordLinesText(const std::vector<StoredGame>& games, std::string_view device,
                            std::string_view exported) {
  // "record" has to stay the first member, as LooksLikeRecordLines looks for it right after the
  // bracket. The count of games lets the reader notice a file cut short between two lines.
  std::string out =
      "{\"record\":\"gorbel-qex\",\"version\":" + std::to_string(kRecordLinesVersion) +
      ",\"device\":" + JsonString(device) + ",\"exported\":" + JsonString(exported) +
      ",\"games\":" + std::to_string(games.size()) + "}\n";
  for (const StoredGame& g : games) {
    out += StoredGameJson(g);
    out += '\n';
  }
  return out;
}

namespace {

constexpr std::string_view kByteOrderMark = "\xef\xbb\xbf";

// The next line of text from at (without its end, and without a "\r" before it); at moves past.
std::string_view NextLine(std::string_view text, std::size_t& at) {
  // A last line without "\n" ends at the end of the text. For "ab" end is 2 and at becomes 3, past
  // the size, which stops the caller's loop. at must not be past the size on entry, or substr
  // throws.
  const std::size_t end = std::min(text.find('\n', at), text.size());
  std::string_view line = text.substr(at, end - at);
  at = end + 1;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

bool IsBlank(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

}  // namespace

// Matches the opening pieces one by one instead of parsing, since head may stop in the middle of
// the line. Blanks between the pieces are allowed; a head too short to hold all four gives false.
bool LooksLikeRecordLines(std::string_view head) {
  if (head.substr(0, kByteOrderMark.size()) == kByteOrderMark) head.remove_prefix(3);
  std::size_t i = 0;
  const auto skip = [&] {
    while (i < head.size() &&
           (head[i] == ' ' || head[i] == '\t' || head[i] == '\r' || head[i] == '\n'))
      ++i;
  };
  const auto take = [&](std::string_view word) {
    skip();
    if (head.substr(i, word.size()) != word) return false;
    i += word.size();
    return true;
  };
  return take("{") && take("\"record\"") && take(":") && take("\"gorbel-qex\"");
}

// Reads the first line for what the file is, then a game from each line that is not blank. Any
// failure gives up the whole file, so a caller never receives part of the games.
Result<RecordLines> RecordLinesFromText(std::string_view text) {
  const auto fail = [](int line, const std::string& what) {
    return Error{"line " + std::to_string(line) + ": " + what};
  };
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(3);
  std::size_t at = 0;
  const std::string_view first = NextLine(text, at);
  if (IsBlank(first)) return fail(1, "the file is empty where it should say what it is");
  Json head;
  Reader headReader(first);
  if (!headReader.Document(head) || head.kind != Json::Kind::Object ||
      TextOf(head, "record", "") != "gorbel-qex") {
    return fail(1,
                "this is not a Gorbel QEX practice record (its first line does not say "
                "\"record\": \"gorbel-qex\")");
  }
  RecordLines out;
  // These starting values are out of range on purpose: WholeOf succeeds for an absent member and
  // leaves them, and the checks for version < 1 and count < 0 then catch it.
  int64_t version = 0, count = -1;
  if (!WholeOf(head, "version", version) || version < 1) return fail(1, "no version of its own");
  // Checked before anything else of the header, so that a file of a later version gets this
  // message rather than a complaint about its contents.
  if (version > kRecordLinesVersion) {
    return fail(1, "written by a newer Gorbel QEX (version " + std::to_string(version) +
                       " of the record lines; this one reads " +
                       std::to_string(kRecordLinesVersion) + ")");
  }
  if (!WholeOf(head, "games", count) || count < 0) return fail(1, "no count of its games");
  out.version = static_cast<int>(version);
  out.device = TextOf(head, "device", "");
  out.exported = TextOf(head, "exported", "");
  int lineNumber = 1;
  while (at < text.size()) {
    const std::string_view line = NextLine(text, at);
    // Blank lines are counted too, so the number in a message is the line's place in the file.
    ++lineNumber;
    if (IsBlank(line)) continue;
    // Checked before the line is parsed: a line beyond the count is refused for that, whatever it
    // holds.
    if (static_cast<int64_t>(out.games.size()) >= count) {
      return fail(lineNumber,
                  "a game more than the " + std::to_string(count) + " the first line counts");
    }
    Json g;
    Reader reader(line);
    if (!reader.Document(g)) return fail(lineNumber, "damaged: " + reader.error());
    Result<StoredGame> game = GameOf(g, true);
    if (!game) return fail(lineNumber, game.error());
    // Looks at the parsed line and not at game->uid, which GameOf may have filled from "id".
    if (const Json* uid = g.Find("uid");
        uid == nullptr || uid->kind != Json::Kind::String || uid->text.empty()) {
      return fail(lineNumber, "a game without its uid");
    }
    // An empty name passes; only a missing one, or one that is not text, is refused. GameOf turns
    // both into "", so the difference shows only here.
    if (const Json* player = g.Find("player");
        player == nullptr || player->kind != Json::Kind::String) {
      return fail(lineNumber, "a game without its player");
    }
    game->id = static_cast<int64_t>(out.games.size()) + 1;
    out.games.push_back(std::move(*game));
  }
  if (static_cast<int64_t>(out.games.size()) < count) {
    return fail(lineNumber + 1, "missing: the file ends after " + std::to_string(out.games.size()) +
                                    " of its " + std::to_string(count) +
                                    " games (was it cut off when copied?)");
  }
  return out;
}

// Sums the games once into facts, and the grids, the weakest facts and the suggestion all draw on
// that one summary, so they agree with each other. The CSV texts are made from the games
// themselves.
std::string RecordViewJson(const std::vector<StoredGame>& games, const std::string& page) {
  const std::map<Fact, FactSummary> facts = SummariseFacts(games);
  JsonOut j;
  j.Open('{');
  j.Key("standings").Open('[');
  for (Standing s : kStandingsInOrder) {
    j.Open('{');
    j.Key("label").Text(StandingLabel(s));
    j.Key("mark").Text(StandingMark(s));
    j.Key("colour").Text(HexColour(StandingColour(s)));
    j.Key("ink").Text(HexColour(StandingInk(s)));
    j.Close('}');
  }
  j.Close(']');
  j.Key("rules").Text(StandingRulesText());
  j.Key("grids").Open('[');
  // Gathered while the cells are written, so "oldGamesOnly" and "note" have to come after the
  // grids.
  bool anyOld = false;
  for (Grid g : {Grid::Multiply, Grid::Divide}) {
    j.Open('{');
    j.Key("name").Text(g == Grid::Multiply ? "multiply" : "divide");
    j.Key("rows").Open('[');
    for (int r = GridFirstRow(g); r < GridFirstRow(g) + GridRows(g); ++r) {
      j.Open('{');
      j.Key("value").Int(r);
      j.Key("cells").Open('[');
      for (int c = 0; c < kGridColumns; ++c) {
        const Fact f = GridFact(g, r, c);
        const auto found = facts.find(f);
        // A fact never met has no entry and is judged by an empty summary; found is kept to tell
        // the two apart for "words".
        const FactSummary summary = found != facts.end() ? found->second : FactSummary{};
        const Standing s = StandingOf(summary);
        anyOld = anyOld || summary.oldGamesOnly;
        std::string mark = StandingMark(s);
        if (s != Standing::NotAsked && summary.oldGamesOnly) mark += "*";
        j.Open('{');
        j.Key("first").Int(f.first);
        j.Key("second").Int(f.second);
        j.Key("answer").Int(FactAnswer(f));
        j.Key("standing").Text(StandingLabel(s));
        j.Key("mark").Text(mark);
        j.Key("number").Int(s != Standing::NotAsked ? CellNumber(summary) : -1);
        j.Key("words").Text(found != facts.end() ? SummaryInWords(summary) : std::string());
        j.Close('}');
      }
      j.Close(']');
      j.Close('}');
    }
    j.Close(']');
    j.Close('}');
  }
  j.Close(']');
  j.Key("oldGamesOnly").Flag(anyOld);
  j.Key("note").Text(GridNoteText(anyOld));
  j.Key("noWeakest").Text(NoWeakestText());
  j.Key("weakest").Open('[');
  for (const auto& [f, s] : WeakestFacts(facts)) {
    j.Open('{');
    j.Key("first").Int(f.first);
    j.Key("second").Int(f.second);
    j.Key("operation").Text(OperationName(f.operation));
    j.Key("answer").Int(FactAnswer(f));
    j.Key("standing").Text(StandingLabel(StandingOf(s)));
    j.Key("words").Text(SummaryInWords(s));
    j.Close('}');
  }
  j.Close(']');
  // What to practise next, as gorbel report prints it ("" when no fact is weak).
  const std::optional<PractiseNext> next = SuggestPractice(
      Weigh(WeakestFacts(facts)), games.empty() ? std::string() : games.back().player, page);
  j.Key("practiseNext").Text(next ? PractiseNextText(*next) : std::string());
  j.Key("factsCsv").Text(FactsCsv(games));
  j.Key("gamesCsv").Text(GamesCsv(games));
  j.Close('}');
  return j.Take();
}

}  // namespace gq
