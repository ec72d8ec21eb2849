#pragma once
// Whole-game tests: a synthetic set of game files with known pixels, an in-process run of the
// game on a host that follows the trace as the run goes (and can answer it with keys and the
// button), runs of the program binary, and readers for the text and glyphs on the screen.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"
#include "platform/pc.h"
#include "platform/sprite.h"
#include "values/starting_values.h"

namespace gq::testing {

// ---- Emulated time -------------------------------------------------------------------------

constexpr Nanos Ms(double ms) {
  return static_cast<Nanos>(ms * 1e6);
}
// The title picture is up (and the keyboard flushed) once both loading pictures have been held.
inline constexpr double kTitleShownMs = 700;

// ---- Synthetic game files ------------------------------------------------------------------

// A temporary folder, removed with everything in it at the end of its scope.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct DataSetOptions {
  int blocks = 16;  // how many of the sixteen sprite blocks IMAGES.DAT holds
  bool loading1 = true, loading2 = true, title = true;
};

// Writes GORBEL1.SCR, GORBEL2.SCR, GORBEL3.SCR and IMAGES.DAT into dir. The pictures are
// plain patterns; the sprite blocks are the rectangles of SyntheticBlock.
void WriteSyntheticData(const std::filesystem::path& dir, const DataSetOptions& options = {});

// The sixteen blocks of the synthetic IMAGES.DAT in file order (1..16), each in a container of
// its fixed size:
//  1 upper scenery 96x40, colour 1 only in rows 24..39 (y 62..77 at (190,38), so its first
//    column lies in the ship field);
//  2..4 buildings 24x27, 24x38, 28x22 (exactly their crash areas), patterns of 0..3;
//  5..9 ships of kinds 1..5: 56x20, 56x17, 56x24, 56x26, 56x16, all colour 1;
//  10..12 head frames 24x20 in colours 1, 2, 3; 13 firing head 12x11 in colour 3;
//  14 "%" and 15 "X": 7x7 shapes in colour 3 on 0, unlike any digit;
//  16 lower scenery 128x78, colour 2 only in rows 60..77, columns 60..127.
const SpriteBlock& SyntheticBlock(int order);
inline const SpriteBlock& SyntheticShip(int kind) {
  return SyntheticBlock(4 + kind);
}
inline const SpriteBlock& SyntheticBuilding(int n) {
  return SyntheticBlock(1 + n);
}
inline const SpriteBlock& SyntheticHead(int n) {
  return SyntheticBlock(9 + n);
}
inline const SpriteBlock& SyntheticDivision() {
  return SyntheticBlock(14);
}
inline const SpriteBlock& SyntheticMultiplication() {
  return SyntheticBlock(15);
}
// The picture bytes of GORBEL1.SCR, GORBEL2.SCR and GORBEL3.SCR (16,384 each).
std::string SyntheticPicture(int n);

// A data folder made fresh for one test.
struct SyntheticData {
  explicit SyntheticData(const DataSetOptions& options = {}) {
    WriteSyntheticData(dir.path(), options);
  }
  const std::filesystem::path& path() const { return dir.path(); }
  TempDir dir;
};

// ---- Trace ---------------------------------------------------------------------------------

// One trace line: "t", "ev" and the other fields as text (strings unescaped).
struct TraceLine {
  double t = 0;  // emulated milliseconds
  std::string ev;
  std::map<std::string, std::string> fields;

  bool Has(const std::string& key) const { return fields.count(key) != 0; }
  std::string Str(const std::string& key) const;
  int Int(const std::string& key) const;
  bool Bool(const std::string& key) const;
};

std::vector<TraceLine> ParseTrace(std::string_view text);
std::vector<TraceLine> EventsNamed(const std::vector<TraceLine>& events, std::string_view ev);
std::string Describe(const std::vector<TraceLine>& events, std::size_t limit = 60);

// ---- In-process runs -----------------------------------------------------------------------

// Runs the whole program in process on a host with a virtual clock: scheduled keys and button
// changes are delivered when due, and handlers see every trace event at the first wait of the
// game after it (the screen then shows what the game has drawn up to that wait). A handler may
// type keys and move the button at once, or schedule them. The run ends when the program ends,
// when nothing more can happen, or at the time limit.
class GameRun {
 public:
  using Handler = std::function<void(GameRun&, const TraceLine&)>;

  explicit GameRun(std::filesystem::path dataDir, uint32_t ticks = 0);
  ~GameRun();

  // Before or during the run.
  void KeyAt(double ms, std::string_view keyName);  // names as in scripts ("a", "ctrl-p", "f1")
  void KeysAt(double ms, const std::vector<std::string>& names, double apartMs = 20);
  void ButtonAt(double ms, bool held);
  void On(std::string ev, Handler h);  // events named ev
  void OnEvery(Handler h);             // every event
  // Called whenever a wait loop of the game (title, score screen, menu) finds no input, after
  // the handlers have seen the events so far and before the next input is delivered.
  void OnInputWait(std::function<void(GameRun&)> f) { inputWait_ = std::move(f); }
  // Called at every other wait of the game (passes, pauses, tones), after the handlers.
  void OnWait(std::function<void(GameRun&)> f) { wait_ = std::move(f); }
  void SetTimeLimit(double ms) { limit_ = Ms(ms); }
  void SetStartingValues(const StartingValues& start) { start_ = start; }

  // During the run (from handlers).
  void Key(std::string_view keyName);  // typed now
  void Button(bool held) { button_ = held; }
  double NowMs() const;
  Pc& pc() { return pc_; }
  const Screen& screen() const { return pc_.screen; }
  // The screen as it stood at the previous wait of the game.
  const Screen& previousScreen() const { return previous_; }

  // Runs to the end; returns the exit status.
  int Run();

  // After the run.
  int status() const { return status_; }
  bool hitTimeLimit() const { return hitLimit_; }
  const std::vector<TraceLine>& events() const { return events_; }
  std::vector<TraceLine> Events(std::string_view ev) const { return EventsNamed(events_, ev); }
  const TraceLine* First(std::string_view ev, double fromMs = -1) const;
  std::string error() const;  // the message of the "error" event, empty when none
  const std::string& traceText() const { return traceText_; }

 private:
  class ReactiveHost;
  struct Action {
    Nanos t;
    int order;
    std::string key;  // empty for a button change
    bool held = false;
  };
  void ReadNewEvents(bool callHandlers);
  void DeliverDue(Nanos t);
  bool HasPending() const { return !actions_.empty(); }

  std::filesystem::path dataDir_;
  Pc pc_;
  std::string traceText_;  // the trace as written so far
  std::size_t traceRead_ = 0;
  std::unique_ptr<ReactiveHost> host_;
  std::vector<TraceLine> events_;
  std::vector<std::pair<std::string, Handler>> handlers_;
  std::vector<Action> actions_;  // kept sorted by (t, order)
  std::function<void(GameRun&)> inputWait_;
  std::function<void(GameRun&)> wait_;
  int nextOrder_ = 0;
  bool button_ = false;
  Screen previous_;
  Nanos limit_ = Ms(15 * 60 * 1000);
  StartingValues start_;
  bool hitLimit_ = false;
  int status_ = -1;
};

// Types Ctrl-P at the title, then each option number followed by its new value (optionValues
// "19" sets option 1 to 9, "4y" turns joystick control on), then option 5, 20 ms apart from ms
// on. Returns a time at which the title is back and waits for a key.
double ChangeOptions(GameRun& run, double ms, std::string_view optionValues);

// Ticks whose two low bytes give the seed (0..765).
uint32_t TicksForSeed(int seed);

// Follows the play from the trace: the lanes' problems and steps, the wanted answer and the
// head frame.
struct PlayWatch {
  struct Lane {
    std::string op;
    int first = 0, second = 0, answer = -1, kind = 0, step = 1;
  };
  std::array<Lane, 4> lanes{};
  int wanted = -1;
  int head = 0;
  int hits = 0, misses = 0;

  void Observe(const TraceLine& e);
  int FacedLane() const { return head == 4 ? 2 : head; }
  bool FacedIsWanted() const { return head > 0 && lanes[FacedLane()].answer == wanted; }
};

// Plays games by plan: plans[i] is the plan of the i-th game, a string of 'h' (fire when the
// faced ship carries the wanted answer), 'm' (fire when it does not) and 'T' (end the game with
// T), taken in order, one at each head step that allows it. After a game's score screen the
// next plan's game is started with a key.
class Planner {
 public:
  Planner(GameRun& run, std::vector<std::string> plans, std::string fireKey = "i");
  const PlayWatch& watch() const { return watch_; }
  int game() const { return game_; }

 private:
  void Handle(GameRun& run, const TraceLine& e);
  std::vector<std::string> plans_;
  std::string fireKey_;
  PlayWatch watch_;
  int game_ = -1;
  std::size_t next_ = 0;
};

// ---- Runs of the program binary ------------------------------------------------------------

struct BinaryRun {
  int status = -1;
  std::string trace;
  std::string errors;  // what the program wrote to stderr
};

// Runs GORBEL_BINARY --headless with the script text (written into workDir), in workDir,
// with --trace, --ticks and --data.
// extraArgs: more options, already quoted for the shell.
BinaryRun RunBinary(const std::filesystem::path& workDir, std::string_view script, uint32_t ticks,
                    const std::filesystem::path& dataDir, const std::string& extraArgs = "");

std::string ReadFile(const std::filesystem::path& path);

// ---- Reading the screen --------------------------------------------------------------------

// The character printed in text cell (row, column), or '?' when the cell is not a glyph of the
// 8x8 font in pixel value 3 on 0.
char TextCell(const Screen& s, int row, int column);
std::string TextAt(const Screen& s, int row, int column, int count);

// The glyph character (" O123456789X%") whose 7x7 glyph stands with its top-left pixel at
// (x, y), or '?'. The signs are those of the synthetic data.
char GlyphAt(const Screen& s, int x, int y);
std::string GlyphsAt(const Screen& s, int x, int y, int count);

// True when every pixel of the rectangle (x1,y1)-(x2,y2) equals its counterpart in other.
bool SameRect(const Screen& a, const Screen& b, int x1, int y1, int x2, int y2);
// The number of pixels of the rectangle that are not 0.
int SetPixelsIn(const Screen& s, int x1, int y1, int x2, int y2);

// Where DrawShipWithProblem puts a lane's ship at step 1 and the cells of its problem text.
struct ShipLayout {
  int x0, y0;                 // corner of the ship
  int tx, ty;                 // first cell of the first operand
  int firstCells;             // 1 or 2
  int signX, signY, secondX;  // sign cell and second operand cell
};
ShipLayout ShipLayoutOf(int lane, int kind, int firstOperand, int step = 1);
// Checks that a freshly drawn ship with the problem of the event stands in its lane at step 1:
// the ship's pixels, the problem's glyphs, and colour 0 in the rest of its 56x27 rectangle.
// Returns a description of the first difference, empty when there is none.
std::string CheckFreshShip(const Screen& s, const TraceLine& problem);

}  // namespace gq::testing
