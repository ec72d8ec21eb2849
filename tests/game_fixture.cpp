/*
 * Supplies tests with made-up game files, runs of the game and ways to read its trace and screen.
 * In an in-process run the game writes its trace into a string, and each time it waits, the host
 * parses the new lines, calls the handlers, delivers the keys now due and checks the time limit.
 * Handlers can therefore react to an event before the game goes on. Runs of the real binary go
 * through files in a work folder instead, and their trace is read by the same line parser.
 */
#include "game_fixture.h"

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <streambuf>

#include "host/common/script.h"
#include "platform/errors.h"
#include "platform/font8x8.h"
#include "platform/keyboard.h"
#include "platform/sound_input.h"
#include "resources/tables.h"
#include "run.h"

namespace gq::testing {

// ---- Synthetic game files ------------------------------------------------------------------

TempDir::TempDir() {
  // mkdtemp overwrites the six X characters in place, so it needs a writable string whose new
  // contents become the path.
  std::string pattern = (std::filesystem::temp_directory_path() / "gorbel-game-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temp folder");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The overload with an error code keeps the destructor from throwing when the folder cannot be
  // removed.
  std::filesystem::remove_all(path_, ec);
}

namespace {

using PixelFn = std::function<int(int i, int j)>;

// Lays a block out as the width in bits, the height, then rows of two-bit pixels padded to whole
// bytes. A width of 7 gives (14 + 7) / 8 = 2 bytes a row, so 7 rows take 4 + 14 = 18 bytes. The
// integers argument sets the container's size, which may exceed what the pixels need.
SpriteBlock MakeBlock(std::size_t integers, int w, int h, const PixelFn& pixel) {
  SpriteBlock b(integers);
  const std::size_t rowBytes = (2 * w + 7) / 8;
  if (4 + rowBytes * h > b.CapacityBytes()) throw std::logic_error("synthetic block too big");
  b.words[0] = static_cast<int16_t>(2 * w);
  b.words[1] = static_cast<int16_t>(h);
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      const std::size_t at = 4 + j * rowBytes + i / 4;
      // Four pixels share a byte, so each is merged in with OR, which relies on the data starting
      // as zeros. Pixel 5 of a row goes into its second byte, and the mask keeps a colour from
      // spilling into its neighbour.
      b.SetByte(at, static_cast<uint8_t>(b.Byte(at) | ((pixel(i, j) & 3) << PixelShift(i))));
    }
  }
  return b;
}

PixelFn Solid(int colour) {
  return [colour](int, int) { return colour; };
}

// The strings are copied into the function, since it outlives the call. They must cover the full
// width and height of the block, as the indexes are not checked.
PixelFn Shape(std::vector<std::string> rows) {
  return [rows](int i, int j) { return rows[j][i] == '#' ? 3 : 0; };
}

// The position in the vector is the block's order in IMAGES.DAT, and each first argument is the
// count of numbers written for it. Changing a count shifts all the later blocks in the file.
std::vector<SpriteBlock> MakeSyntheticBlocks() {
  std::vector<SpriteBlock> b;
  b.push_back({});  // orders count from 1
  b.push_back(MakeBlock(486, 96, 40, [](int, int j) { return j >= 24 ? 1 : 0; }));
  b.push_back(MakeBlock(105, 24, 27, [](int i, int j) { return (i + 2 * j) % 4; }));
  b.push_back(MakeBlock(147, 24, 38, [](int i, int j) { return (2 * i + j) % 4; }));
  b.push_back(MakeBlock(95, 28, 22, [](int i, int j) { return 3 - (i + j) % 4; }));
  // These five blocks share width and colour and differ in height, from 16 to 26 rows, so a
  // mixed-up kind shows at the lower edge.
  b.push_back(MakeBlock(143, 56, 20, Solid(1)));
  b.push_back(MakeBlock(125, 56, 17, Solid(1)));
  b.push_back(MakeBlock(173, 56, 24, Solid(1)));
  b.push_back(MakeBlock(186, 56, 26, Solid(1)));
  b.push_back(MakeBlock(119, 56, 16, Solid(1)));
  // Three blocks of one size, told apart by colour. Their pixels need 124 bytes, or 62 integers;
  // the rest of the container is written to the file too.
  b.push_back(MakeBlock(137, 24, 20, Solid(1)));
  b.push_back(MakeBlock(148, 24, 20, Solid(2)));
  b.push_back(MakeBlock(236, 24, 20, Solid(3)));
  b.push_back(MakeBlock(19, 12, 11, Solid(3)));
  b.push_back(MakeBlock(
      16, 7, 7,
      Shape({"...#...", ".......", "#######", ".......", "...#...", ".......", "......."})));
  b.push_back(MakeBlock(
      17, 7, 7,
      Shape({"#.....#", ".#...#.", "..#.#..", "...#...", "..#.#..", ".#...#.", "#.....#"})));
  b.push_back(MakeBlock(1259, 128, 78, [](int i, int j) { return j >= 60 && i >= 60 ? 2 : 0; }));
  return b;
}

const std::vector<SpriteBlock>& SyntheticBlocks() {
  // Built once on first use and kept until the program ends, so references into it stay valid.
  static const std::vector<SpriteBlock> blocks = MakeSyntheticBlocks();
  return blocks;
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open also leaves the stream in a failed state, so this single test covers it.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Puts the seven-byte header before the data. The last two header bytes are the length, low byte
// first: 16384 = 0x4000 is stored as 0x00 0x40. The data must be shorter than 65536 bytes to fit
// them.
std::string ScreenImageFile(const std::string& data) {
  std::string file = {'\xFD',
                      '\x00',
                      '\xB8',
                      '\x00',
                      '\x00',
                      static_cast<char>(data.size() & 0xFF),
                      static_cast<char>(data.size() >> 8)};
  return file + data;
}

}  // namespace

const SpriteBlock& SyntheticBlock(int order) {
  // at() throws for an order beyond the last block; order 0 is the empty placeholder.
  return SyntheticBlocks().at(order);
}

std::string SyntheticPicture(int n) {
  std::string data(kFrameBufferSize, '\0');
  for (int i = 0; i < kFrameBufferSize; ++i) {
    // 0x55 is colour 1 in all four pixels of a byte and 0xAA is colour 2. The third picture varies
    // from byte to byte, so a shifted load shows: byte 80 holds (560 + 1) % 251 = 59. Any other n
    // leaves the picture blank.
    if (n == 1) data[i] = '\x55';
    if (n == 2) data[i] = '\xAA';
    if (n == 3) data[i] = static_cast<char>((i * 7 + i / 80) % 251);
  }
  return data;
}

void WriteSyntheticData(const std::filesystem::path& dir, const DataSetOptions& options) {
  const bool pictures[3] = {options.loading1, options.loading2, options.title};
  for (int n = 1; n <= 3; ++n) {
    // A picture that is switched off is left out altogether, which lets a test provoke a missing
    // file.
    if (!pictures[n - 1]) continue;
    WriteBytes(dir / ("GORBEL" + std::to_string(n) + ".SCR"), ScreenImageFile(SyntheticPicture(n)));
  }
  // Ten numbers a line, comma-separated, with the PC's line ends.
  std::string text;
  int onLine = 0;
  for (int order = 1; order <= options.blocks; ++order) {
    for (int16_t w : SyntheticBlock(order).words) {
      // onLine runs on across blocks: the first has 486 numbers, so its last 6 share a line with
      // the first 4 of the second. Within a line a comma separates the numbers, between lines the
      // line end does.
      text += (onLine > 0 ? "," : "") + std::to_string(w);
      if (++onLine == 10) {
        text += "\r\n";
        onLine = 0;
      }
    }
  }
  // A full last line was already ended in the loop; this closes a shorter one.
  if (onLine > 0) text += "\r\n";
  WriteBytes(dir / "IMAGES.DAT", text);
}

// ---- Trace ---------------------------------------------------------------------------------

std::string TraceLine::Str(const std::string& key) const {
  auto it = fields.find(key);
  // A misspelt or absent field throws with the event's name instead of passing as an empty value.
  // The time and the event name are members of their own and are not found here.
  if (it == fields.end()) throw std::out_of_range(ev + " has no field " + key);
  return it->second;
}

int TraceLine::Int(const std::string& key) const {
  return std::stoi(Str(key));
}

bool TraceLine::Bool(const std::string& key) const {
  // Any text but "true" counts as false, while an absent field still throws.
  return Str(key) == "true";
}

namespace {

// One flat JSON object as the trace writes it.
TraceLine ParseLine(std::string_view line) {
  TraceLine out;
  std::size_t i = 0;
  auto fail = [&]() { return std::runtime_error("bad trace line: " + std::string(line)); };
  auto skipBlanks = [&]() {
    while (i < line.size() && line[i] == ' ') ++i;
  };
  // Expects i on the opening quote and leaves it just past the closing one. Of an escape such as
  // \" the character after the backslash is kept.
  auto readString = [&]() {
    if (i >= line.size() || line[i] != '"') throw fail();
    ++i;
    std::string s;
    while (i < line.size() && line[i] != '"') {
      if (line[i] == '\\') {
        ++i;
        if (i >= line.size()) throw fail();
        if (line[i] == 'u') {
          s += static_cast<char>(std::stoi(std::string(line.substr(i + 1, 4)), nullptr, 16));
          i += 5;
          continue;
        }
      }
      s += line[i++];
    }
    if (i >= line.size()) throw fail();
    ++i;
    return s;
  };
  skipBlanks();
  if (i >= line.size() || line[i] != '{') throw fail();
  ++i;
  while (true) {
    skipBlanks();
    // The closing brace ends the object. A line cut off before it fails in readString, which finds
    // no quote there.
    if (i < line.size() && line[i] == '}') break;
    const std::string key = readString();
    if (i >= line.size() || line[i] != ':') throw fail();
    ++i;
    std::string value;
    if (i < line.size() && line[i] == '"') {
      value = readString();
    } else {
      // Numbers and booleans are kept as text up to the next comma or brace and converted when
      // asked for, so nested values are not supported.
      const std::size_t start = i;
      while (i < line.size() && line[i] != ',' && line[i] != '}') ++i;
      value = std::string(line.substr(start, i - start));
    }
    if (key == "t") {
      out.t = std::stod(value);
    } else if (key == "ev") {
      out.ev = value;
    } else {
      out.fields[key] = value;
    }
    if (i < line.size() && line[i] == ',') ++i;
  }
  return out;
}

std::string Field(const TraceLine& e) {
  std::string s = std::to_string(e.t) + " " + e.ev;
  for (const auto& [k, v] : e.fields) s += " " + k + "=" + v;
  return s;
}

}  // namespace

std::vector<TraceLine> ParseTrace(std::string_view text) {
  std::vector<TraceLine> out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    // Blank lines are dropped. A last line without a newline is parsed here, unlike in
    // ReadNewEvents.
    if (end > pos) out.push_back(ParseLine(text.substr(pos, end - pos)));
    pos = end + 1;
  }
  return out;
}

std::vector<TraceLine> EventsNamed(const std::vector<TraceLine>& events, std::string_view ev) {
  std::vector<TraceLine> out;
  for (const TraceLine& e : events) {
    if (e.ev == ev) out.push_back(e);
  }
  return out;
}

std::string Describe(const std::vector<TraceLine>& events, std::size_t limit) {
  std::string s;
  std::size_t n = 0;
  for (const TraceLine& e : events) {
    // Tones are left out before counting, so they don't use up the limit.
    if (e.ev == "tone") continue;
    if (++n > limit) {
      s += "...\n";
      break;
    }
    s += Field(e) + "\n";
  }
  return s;
}

// ---- In-process runs -----------------------------------------------------------------------

namespace {

// Appends everything written to a string that the run reads as it grows.
class AppendBuffer : public std::streambuf {
 public:
  // No buffer area is ever set up, so each write reaches overflow or xsputn at once and the text
  // is complete without a flush. The string must outlive this object.
  explicit AppendBuffer(std::string& s) : s_(s) {}

 protected:
  int_type overflow(int_type c) override {
    if (c != traits_type::eof()) s_.push_back(static_cast<char>(c));
    return c;
  }
  std::streamsize xsputn(const char* p, std::streamsize n) override {
    s_.append(p, static_cast<std::size_t>(n));
    return n;
  }

 private:
  std::string& s_;
};

// Changes into a folder for its lifetime.
class WorkingDirectory {
 public:
  // The old folder is saved before the change. The working directory belongs to the whole process,
  // so two of these must not overlap on different threads.
  explicit WorkingDirectory(const std::filesystem::path& dir)
      : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~WorkingDirectory() {
    std::error_code ec;
    std::filesystem::current_path(saved_, ec);
  }

 private:
  std::filesystem::path saved_;
};

std::string KeyOf(std::string_view name) {
  std::optional<std::string> key = KeyFromName(name);
  // Fails where the test names the key, rather than later as a key that has no effect.
  if (!key) throw std::invalid_argument("unknown key name " + std::string(name));
  return *key;
}

}  // namespace

// The game's side of a GameRun: its waits return at once, and simulated time stands in for real
// time. buffer_ has to be declared before stream_, which is built on it.
class GameRun::ReactiveHost : public Host {
 public:
  explicit ReactiveHost(GameRun& run) : run_(run), buffer_(run.traceText_), stream_(&buffer_) {}

  std::ostream& stream() { return stream_; }

  void SleepUntil(Nanos t) override {
    // Events come first, since handlers and the wait hook may queue actions due by t that the
    // delivery below should still include.
    run_.ReadNewEvents(true);
    if (run_.wait_) run_.wait_(run_);
    run_.DeliverDue(t);
    Finish(t);
  }

  Nanos WaitForInput() override {
    run_.ReadNewEvents(true);
    if (run_.inputWait_) run_.inputWait_(run_);
    if (!run_.HasPending()) throw ProgramEnd{0};  // nothing more can ever arrive
    // An action whose time has passed is delivered now, so time does not run backwards: at 500 ms,
    // one due at 450 gives 500, and one due at 800 gives 800.
    const Nanos t = std::max(run_.pc_.clock.now, run_.actions_.front().t);
    run_.DeliverDue(t);
    Finish(t);
    return t;
  }

  void StartTone(int, Nanos) override {}
  void SilenceTone() override {}
  bool ButtonHeld() override { return run_.button_; }
  void ProgramEnded(int, const char*) override {}

 private:
  void Finish(Nanos t) {
    // Saved after the handlers have run, so at the next wait they can compare the current screen
    // with that of the wait before.
    run_.previous_ = run_.pc_.screen;
    // Reaching the limit exactly is still allowed. The flag tells this ending from an ordinary
    // one, as both have status 0.
    if (t > run_.limit_) {
      run_.hitLimit_ = true;
      throw ProgramEnd{0};
    }
  }

  GameRun& run_;
  AppendBuffer buffer_;
  std::ostream stream_;
};

GameRun::GameRun(std::filesystem::path dataDir, uint32_t ticks)
    : dataDir_(std::move(dataDir)), host_(std::make_unique<ReactiveHost>(*this)) {
  // Connects the parts: what the game traces goes through the host's stream into traceText_, where
  // ReadNewEvents picks it up.
  pc_.clock.startTicks = ticks;
  pc_.trace.out = &host_->stream();
  pc_.host = host_.get();
}

// Defined here because destroying host_ needs the complete ReactiveHost.
GameRun::~GameRun() = default;

void GameRun::KeyAt(double ms, std::string_view keyName) {
  Action a{Ms(ms), nextOrder_++, KeyOf(keyName)};
  // Keeps the queue sorted by time and, for equal times, by order of the calls, so two keys set
  // for 800 ms arrive in the order they were asked for. DeliverDue relies on this and looks just
  // at the front.
  actions_.insert(std::upper_bound(actions_.begin(), actions_.end(), a,
                                   [](const Action& x, const Action& y) {
                                     return x.t != y.t ? x.t < y.t : x.order < y.order;
                                   }),
                  a);
}

void GameRun::KeysAt(double ms, const std::vector<std::string>& names, double apartMs) {
  for (const std::string& name : names) {
    KeyAt(ms, name);
    ms += apartMs;
  }
}

void GameRun::ButtonAt(double ms, bool held) {
  // The empty key marks this as a button change; DeliverDue tells the two kinds of action apart by
  // it.
  Action a{Ms(ms), nextOrder_++, "", held};
  actions_.insert(std::upper_bound(actions_.begin(), actions_.end(), a,
                                   [](const Action& x, const Action& y) {
                                     return x.t != y.t ? x.t < y.t : x.order < y.order;
                                   }),
                  a);
}

void GameRun::On(std::string ev, Handler h) {
  handlers_.emplace_back(std::move(ev), std::move(h));
}
void GameRun::OnEvery(Handler h) {
  // An empty name stands for every event in ReadNewEvents.
  handlers_.emplace_back("", std::move(h));
}

void GameRun::Key(std::string_view keyName) {
  // Bypasses the queue and puts the key straight into the keyboard, for handlers that react to the
  // current event.
  PushKey(pc_.keyboard, KeyOf(keyName));
}

double GameRun::NowMs() const {
  return static_cast<double>(pc_.clock.now) / 1e6;
}

void GameRun::ReadNewEvents(bool callHandlers) {
  while (true) {
    const std::size_t end = traceText_.find('\n', traceRead_);
    // A line still without its newline is left for the next call.
    if (end == std::string::npos) return;
    TraceLine e = ParseLine(std::string_view(traceText_).substr(traceRead_, end - traceRead_));
    // Moved on and recorded before the handlers run, so a handler already finds its own event
    // through First.
    traceRead_ = end + 1;
    events_.push_back(e);
    // Run's last call only records: the program is over, and a key from a handler would have no
    // reader.
    if (!callHandlers) continue;
    // Handlers may add handlers; index rather than iterate.
    for (std::size_t i = 0; i < handlers_.size(); ++i) {
      if (handlers_[i].first.empty() || handlers_[i].first == e.ev) {
        // Copied before the call, because a handler that adds another can make the vector
        // reallocate and destroy the function being run. The added handler also sees the current
        // event, as the size is read again.
        Handler h = handlers_[i].second;
        h(*this, e);
      }
    }
  }
}

void GameRun::DeliverDue(Nanos t) {
  while (!actions_.empty() && actions_.front().t <= t) {
    // Taken by value, since the erase destroys the front element.
    Action a = actions_.front();
    actions_.erase(actions_.begin());
    if (a.key.empty()) {
      button_ = a.held;
    } else {
      PushKey(pc_.keyboard, a.key);
    }
  }
}

int GameRun::Run() {
  // Restores the previous folder on every way out, an exception included.
  WorkingDirectory cd(dataDir_);
  status_ = RunOnHost(pc_, *host_, start_);
  // Picks up the lines written after the last wait, such as those about the ending.
  ReadNewEvents(false);
  return status_;
}

const TraceLine* GameRun::First(std::string_view ev, double fromMs) const {
  for (const TraceLine& e : events_) {
    // The pointer leads into events_ and is invalidated when more events are read, so a handler
    // should not keep it.
    if (e.ev == ev && e.t >= fromMs) return &e;
  }
  return nullptr;
}

std::string GameRun::error() const {
  const TraceLine* e = First("error");
  return e ? e->Str("message") : "";
}

// Sends ctrl-p, one key per character and a closing 5, each 20 ms apart, and returns the first
// free time after them. From 1000 ms two characters make four keys, the last at 1060, and the
// result is 1080.
double ChangeOptions(GameRun& run, double ms, std::string_view optionValues) {
  std::vector<std::string> keys = {"ctrl-p"};
  for (char c : optionValues) keys.emplace_back(1, c);
  keys.emplace_back("5");
  run.KeysAt(ms, keys, 20);
  return ms + 20.0 * static_cast<double>(keys.size());
}

uint32_t TicksForSeed(int seed) {
  // Inverts seed = low byte + 2 * high byte, for seeds from 0 to 765. Seed 300 gives high = 46 / 2
  // = 23 and low = 300 - 46 = 254; up to 255 the low byte alone is enough.
  const int high = seed > 255 ? (seed - 254) / 2 : 0;
  return static_cast<uint32_t>((seed - 2 * high) | (high << 8));
}

// ---- Watching and playing ------------------------------------------------------------------

void PlayWatch::Observe(const TraceLine& e) {
  // Follows the game from its trace alone. A new problem puts its lane back at step 1, a new round
  // puts the head back at frame 0, and a "game" event replaces the whole watch, so hits and misses
  // count for one game.
  if (e.ev == "problem") {
    Lane& l = lanes[e.Int("lane")];
    l.op = e.Str("op");
    l.first = e.Int("first");
    l.second = e.Int("second");
    l.answer = e.Int("answer");
    l.kind = e.Int("kind");
    l.step = 1;
  } else if (e.ev == "wanted") {
    wanted = e.Int("value");
  } else if (e.ev == "head") {
    head = e.Int("frame");
  } else if (e.ev == "round") {
    head = 0;
  } else if (e.ev == "advance") {
    lanes[e.Int("lane")].step = e.Int("step");
  } else if (e.ev == "fire") {
    (e.Bool("hit") ? hits : misses) += 1;
  } else if (e.ev == "game") {
    *this = PlayWatch{};
  }
}

Planner::Planner(GameRun& run, std::vector<std::string> plans, std::string fireKey)
    : plans_(std::move(plans)), fireKey_(std::move(fireKey)) {
  // The handler holds this, so the planner must stay alive and in place while the run goes on.
  run.OnEvery([this](GameRun& r, const TraceLine& e) { Handle(r, e); });
}

void Planner::Handle(GameRun& run, const TraceLine& e) {
  // Updated first, because the decision at a "head" event depends on the frame that event brings.
  watch_.Observe(e);
  if (e.ev == "game") {
    ++game_;
    next_ = 0;
  } else if (e.ev == "score") {
    // Asks for another game only while a plan is left for it: with two plans, space follows the
    // first score but not the second.
    if (game_ + 1 < static_cast<int>(plans_.size())) {
      // After the pause, once the prompt is up.
      run.KeyAt(e.t + 1001, "space");
    }
  } else if (e.ev == "head") {
    if (game_ < 0 || game_ >= static_cast<int>(plans_.size())) return;
    const std::string& plan = plans_[game_];
    // A plan that is used up fires no more and lets the game run on.
    if (next_ >= plan.size()) return;
    const char c = plan[next_];
    // At most one letter is used per head event. An h waits for a head facing the wanted answer
    // and an m for one that does not; until then the letter stays and is tried again at the next
    // head. Any other letter but T would hold the plan there.
    if (c == 'T') {
      run.Key("T");
      ++next_;
    } else if ((c == 'h' && watch_.FacedIsWanted()) || (c == 'm' && !watch_.FacedIsWanted())) {
      run.Key(fireKey_);
      ++next_;
    }
  }
}

// ---- Runs of the program binary ------------------------------------------------------------

std::string ReadFile(const std::filesystem::path& path) {
  // A file that does not exist reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

BinaryRun RunBinary(const std::filesystem::path& workDir, std::string_view script, uint32_t ticks,
                    const std::filesystem::path& dataDir, const std::string& extraArgs) {
  {
    // The inner scope closes the file, so the script is fully written before the binary starts.
    std::ofstream out(workDir / "script.txt", std::ios::binary | std::ios::trunc);
    out << script;
  }
  // The binary runs inside workDir, so its trace and dumps land there. The command changes folder
  // first, so dataDir should be absolute, and neither path may contain a single quote. extraArgs
  // goes in unquoted and can hold several options.
  const std::string command =
      "cd '" + workDir.string() +
      "' && '" GORBEL_BINARY "' --headless --script script.txt --trace trace.jsonl --ticks " +
      std::to_string(ticks) + " --data '" + dataDir.string() + "' " + extraArgs + " 2> stderr.txt";
  BinaryRun r;
  const int raw = std::system(command.c_str());
  // system returns a wait status, not the exit code; -1 stands for a shell that did not exit
  // normally.
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.trace = ReadFile(workDir / "trace.jsonl");
  r.errors = ReadFile(workDir / "stderr.txt");
  return r;
}

// ---- Reading the screen --------------------------------------------------------------------

char TextCell(const Screen& s, int row, int column) {
  // Rebuilds the cell's eight bytes with the leftmost pixel in the top bit and looks them up in
  // the font. Rows and columns count from 1, so column 5 starts at x = 32. Text is expected in
  // colour 3 on 0; any other colour gives '?'.
  std::array<uint8_t, 8> bits{};
  for (int k = 0; k < 8; ++k) {
    for (int i = 0; i < 8; ++i) {
      const int p = GetPixel(s, 8 * (column - 1) + i, 8 * (row - 1) + k);
      if (p == 3) {
        bits[k] = static_cast<uint8_t>(bits[k] | (0x80 >> i));
      } else if (p != 0) {
        return '?';
      }
    }
  }
  for (int c = 32; c <= 126; ++c) {
    if (kFont8x8[c - 32] == bits) return static_cast<char>(c);
  }
  return '?';
}

std::string TextAt(const Screen& s, int row, int column, int count) {
  std::string out;
  for (int c = column; c < column + count; ++c) out += TextCell(s, row, c);
  return out;
}

namespace {

bool BlockStandsAt(const Screen& s, const SpriteBlock& b, int x, int y) {
  for (int j = 0; j < b.Height(); ++j) {
    for (int i = 0; i < b.WidthBits() / 2; ++i) {
      // Zero pixels must match as well, so a glyph drawn over leftovers is not recognised.
      if (GetPixel(s, x + i, y + j) != SpritePixel(b, i, j)) return false;
    }
  }
  return true;
}

}  // namespace

char GlyphAt(const Screen& s, int x, int y) {
  // Tested before the glyphs, so an empty cell reads as a space rather than '?'.
  bool blank = true;
  for (int j = 0; j < 7 && blank; ++j) {
    for (int i = 0; i < 7 && blank; ++i) blank = GetPixel(s, x + i, y + j) == 0;
  }
  if (blank) return ' ';
  for (int d = 0; d <= 9; ++d) {
    // Zero is reported as the letter O, and GlyphText spells expected numbers the same way.
    if (BlockStandsAt(s, DigitGlyphs(d), x, y)) return d == 0 ? 'O' : static_cast<char>('0' + d);
  }
  if (BlockStandsAt(s, SyntheticMultiplication(), x, y)) return 'X';
  if (BlockStandsAt(s, SyntheticDivision(), x, y)) return '%';
  return '?';
}

std::string GlyphsAt(const Screen& s, int x, int y, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += GlyphAt(s, x + 8 * i, y);
  return out;
}

bool SameRect(const Screen& a, const Screen& b, int x1, int y1, int x2, int y2) {
  // Both corners belong to the rectangle.
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      if (GetPixel(a, x, y) != GetPixel(b, x, y)) return false;
    }
  }
  return true;
}

int SetPixelsIn(const Screen& s, int x1, int y1, int x2, int y2) {
  int n = 0;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) n += GetPixel(s, x, y) != 0;
  }
  return n;
}

// Index 0 of the tables is filler, as lanes, steps and kinds count from 1. Lane 1, kind 1, step 1
// with first operand 12 gives x0 = 9, y0 = 4, then tx = 9 - 1 + 13 = 21 and ty = 4 - 1 + 10 = 13.
// Two cells of 8 put the sign at x = 37, y = 14, and the second operand at x = 46.
ShipLayout ShipLayoutOf(int lane, int kind, int firstOperand, int step) {
  // The ship paths and the text offsets by kind, as the game's tables give them.
  static constexpr int kPathX[7] = {0, 9, 30, 52, 74, 96, 118};
  static constexpr int kPathY[4][7] = {{},
                                       {0, 4, 9, 14, 19, 24, 30},
                                       {0, 70, 70, 70, 70, 70, 70},
                                       {0, 144, 137, 130, 123, 116, 110}};
  static constexpr int kTextX[6] = {0, -1, -3, -3, -3, -5};
  static constexpr int kTextY[6] = {0, -1, -2, 0, 1, -6};
  ShipLayout l{};
  l.x0 = kPathX[step];
  l.y0 = kPathY[lane][step];
  l.tx = l.x0 + kTextX[kind] + 13;
  l.ty = l.y0 + kTextY[kind] + 10;
  l.firstCells = firstOperand > 9 ? 2 : 1;
  l.signX = l.tx + 8 * l.firstCells;
  l.signY = l.ty + 1;
  l.secondX = l.signX + 9;
  return l;
}

namespace {

std::string GlyphText(int value) {
  std::string s = std::to_string(value);
  std::replace(s.begin(), s.end(), '0', 'O');
  return s;
}

}  // namespace

std::string CheckFreshShip(const Screen& s, const TraceLine& problem) {
  const int lane = problem.Int("lane");
  const int kind = problem.Int("kind");
  const int first = problem.Int("first");
  const ShipLayout l = ShipLayoutOf(lane, kind, first);
  const std::string where = "lane " + std::to_string(lane) + ": ";

  const std::string firstText = GlyphsAt(s, l.tx, l.ty, l.firstCells);
  if (firstText != GlyphText(first)) return where + "first operand shows '" + firstText + "'";
  const char sign = GlyphAt(s, l.signX, l.signY);
  // An op other than "x" is expected to show the division sign.
  if (sign != (problem.Str("op") == "x" ? 'X' : '%')) return where + "sign shows " + sign;
  const char second = GlyphAt(s, l.secondX, l.ty);
  // Just one cell is read, so the second operand must be a single digit.
  if (std::string(1, second) != GlyphText(problem.Int("second"))) {
    return where + "second operand shows " + second;
  }

  // Everything else of the 56x27 rectangle: the ship's own pixels, 0 around it.
  auto inCell = [&](int x, int y) {
    // A glyph covers 7 by 7 pixels while cells are 8 apart, so the column between two digits is
    // still compared with the ship.
    auto cell = [&](int cx, int cy) { return x >= cx && x < cx + 7 && y >= cy && y < cy + 7; };
    if (cell(l.signX, l.signY) || cell(l.secondX, l.ty)) return true;
    for (int i = 0; i < l.firstCells; ++i) {
      if (cell(l.tx + 8 * i, l.ty)) return true;
    }
    return false;
  };
  const SpriteBlock& ship = SyntheticShip(kind);
  const int w = ship.WidthBits() / 2;
  const int h = ship.Height();
  // The rectangle can be taller than the ship: with a height of 20, rows 20 to 26 must be 0, which
  // catches remains of an earlier drawing.
  for (int y = l.y0; y < l.y0 + 27; ++y) {
    for (int x = l.x0; x < l.x0 + 56; ++x) {
      if (inCell(x, y)) continue;
      const int i = x - l.x0;
      const int j = y - l.y0;
      const int expected = i < w && j < h ? SpritePixel(ship, i, j) : 0;
      if (GetPixel(s, x, y) != expected) {
        return where + "pixel (" + std::to_string(x) + "," + std::to_string(y) + ") is " +
               std::to_string(GetPixel(s, x, y)) + ", not " + std::to_string(expected);
      }
    }
  }
  return "";
}

}  // namespace gq::testing
