#pragma once
// What the practice record keeps of one game: when and how it was played, and per fact (the
// problem as printed on a ship) how often it was shown, asked, found (at once, and how fast),
// taken for another, fired at wrongly and how often its ship reached a building.
#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gq {

enum class FactOperation { Multiply, Divide };

// A problem as printed: "7 X 8" is {Multiply, 7, 8}, "56 % 7" is {Divide, 56, 7}.
struct Fact {
  FactOperation operation = FactOperation::Multiply;
  int first = 0;
  int second = 0;
  auto operator<=>(const Fact&) const = default;
};

struct FactTally {
  int shown = 0;            // a ship carried it
  int hit = 0;              // it was the wanted answer's ship and was hit
  int firedAtWrongly = 0;   // fired at while another answer was wanted
  int reachedBuilding = 0;  // its ship reached a building while it was asked, or never fired at
  // Asked: a wanted answer was chosen and its ship carried that answer (each ship that did).
  int asked = 0;
  int found = 0;        // hit while asked
  int firstChance = 0;  // found at once: by the first shot, no later than its first chance
  // Asked, and the answer was found on another ship that carried it too: says nothing of this
  // fact, so the standings leave these asks out.
  int foundElsewhere = 0;
  // Each find: milliseconds from the start of its first chance (from the answer being chosen,
  // for a quicker find) to the hit; in games judged by the earlier rule, from the head first
  // facing its ship.
  std::vector<int> foundMs;
  // The facts fired at wrongly while this one was asked, and how often.
  std::map<Fact, int> takenFor;
  bool operator==(const FactTally&) const = default;
  FactTally& operator+=(const FactTally& o);
};

// The asks that tell about the fact: those whose answer was not found on another ship.
int JudgedAsks(const FactTally& t);

// The median of the times to a find, rounded down to a whole millisecond; -1 when it was never
// found (or found only in games recorded before times were kept).
int MedianFoundMs(const FactTally& t);

// The settings a game was played with, and its practice set ("" for all tables, "both").
struct GameSettingsRecord {
  int skill = 0;
  int range = 0;
  int minutes = 0;
  bool joystick = false;
  std::string tables;
  std::string ops;
  bool adaptive = false;  // dealt by adaptive practice; games recorded before it was kept: false
};

// Which rule judged a game's first chances. The games keep the counts they were recorded with.
enum class ChanceRule {
  // The head's first facing of the ship after the answer was chosen, however short (a facing
  // under way at that moment was the chance): recorded before the rule below.
  FirstFacing = 1,
  // A facing of the ship that ends at least kChanceMs after the answer was chosen.
  Reachable = 2,
};

// A child needs about this long to read the new number and find its ship among three (and
// fluency is usually counted as a correct answer within about 3 s): a facing that ends sooner
// after the number is asked is no chance to take.
inline constexpr double kChanceMs = 2500.0;

// The rule a stored number names; a number of no known rule (or none) is the earlier rule.
ChanceRule ChanceRuleOf(int64_t stored);

struct GameRecord {
  int64_t startedUnix = 0;  // seconds since 1970 (UTC)
  std::string startedAt;    // local time "YYYY-MM-DD HH:MM:SS"
  GameSettingsRecord settings;
  // "time", "key" (T), "rounds" (three buildings lost), "quit" (Ctrl-C), "closed" (the program
  // ended during the game: window closed, end of the script), "error" (a run-time error).
  std::string ending;
  int hits = 0;
  int misses = 0;
  int rounds = 0;
  int64_t playedMs = 0;  // emulated milliseconds from the start of the game to its end
  // False for a game recorded before the asks were counted: its facts hold only shown, hit,
  // fired at wrongly and reached a building (the last counted for every ship that arrived).
  bool asksCounted = true;
  ChanceRule chanceRule = ChanceRule::Reachable;  // games recorded without it: FirstFacing
  std::map<Fact, FactTally> facts;
};

// A game as the record holds it: whose it is, and its number there.
struct StoredGame {
  int64_t id = 0;
  std::string player;
  GameRecord game;  // facts filled only where the caller asked for them
  // The game's own id, the same in every copy of the record: a game found in two records is
  // one game.
  std::string uid = {};
  // The device the game was played on, as the source it was read from tells it ("" unknown):
  // a page export's or a class folder file's device, this computer for its own record.
  std::string device = {};
};

// A count one game can hold: a game lasts five minutes at most (37,500 passes of its loop, a
// handful of ships each); anything above this is a damaged or made-up record.
inline constexpr int kMostInAGame = 1000000;
// A game's length in milliseconds can be no more than this (a day, pauses included).
inline constexpr int64_t kLongestGameMs = int64_t{24} * 60 * 60 * 1000;

// sum += n, stopping at the largest int rather than wrapping round: sums over many games.
void AddCapped(int& sum, int64_t n);

// A fact that fits the game's problems: a x b with a and b 0 to 9, or a / b with b 1 to 9 and a
// at most 81 (the game deals whole quotients; the check stops at what no problem can hold).
bool IsGameFact(const Fact& f);
// "" when every count of the game is one a game can hold and every fact one it can ask;
// otherwise what is wrong, naming the fact.
std::string ImpossibleInGame(const GameRecord& g);

// "7 x 8", "56 / 7": the fact as the files and the report write it.
std::string FactText(const Fact& f);
// "multiply" or "divide".
const char* OperationName(FactOperation op);
// The answer: the product, or the whole quotient.
int FactAnswer(const Fact& f);

// Days since 1970-01-01 of the calendar date "YYYY-MM-DD" at the start of text (a game's
// startedAt, a local time); nullopt when there is none.
std::optional<int64_t> DayNumber(std::string_view text);

}  // namespace gq
