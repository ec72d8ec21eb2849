/*
 * Hands arbitrary bytes to the program's loaders and parsers and tests the outcome against rules
 * restated here. An input may be refused, but only in the ways a check allows; another standard
 * exception becomes a report through Unexpected. What was accepted is examined further: compared
 * byte by byte, drawn, printed and read back, or counted. The checks share only constants, so
 * inputs can come in any order and a failure can be replayed alone.
 */
#include "fuzz_checks.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <string_view>

#include "host/common/script.h"
#include "names/player_key.h"
#include "platform/errors.h"
#include "platform/screen.h"
#include "platform/sprite.h"
#include "record/game_recorder.h"
#include "report/record_json.h"
#include "resources/resource_files.h"
#include "settings/roster.h"
#include "settings/settings_file.h"
#include "state/sprite_set.h"

namespace gq::fuzz {
namespace {

// Fills the screen before a load, so that a byte the loader had no reason to write can be
// recognised afterwards.
constexpr uint8_t kUntouched = 0xA5;

std::string Unexpected(const std::exception& e) {
  return std::string("unexpected exception: ") + e.what();
}

struct Place {
  int x, y;
};

// The blocks in file order with the place the game draws each at.
struct BlockAt {
  // A pointer to member, so the one constant table serves whichever SpriteSet a check has just
  // filled.
  SpriteBlock SpriteSet::*block;
  Place place;
};

// CheckSpriteData reads from one reader in the order of this table, so a swapped entry would put
// one block's numbers into another block's container.
constexpr std::array<BlockAt, 16> kBlocks = {{
    {&SpriteSet::UpperScenerySprite, {190, 38}},
    {&SpriteSet::BuildingSprite1, {192, 34}},
    {&SpriteSet::BuildingSprite2, {224, 6}},
    {&SpriteSet::BuildingSprite3, {258, 22}},
    {&SpriteSet::ShipSprite1, {9, 144}},
    {&SpriteSet::ShipSprite2, {9, 4}},
    {&SpriteSet::ShipSprite3, {9, 70}},
    {&SpriteSet::ShipSprite4, {9, 144}},
    {&SpriteSet::ShipSprite5, {9, 70}},
    {&SpriteSet::GorbelHead1, {177, 92}},
    {&SpriteSet::GorbelHead2, {177, 92}},
    {&SpriteSet::GorbelHead3, {177, 92}},
    {&SpriteSet::GorbelFiringHead, {207, 111}},
    {&SpriteSet::DivisionGlyph, {230, 130}},
    {&SpriteSet::MultiplicationGlyph, {27, 81}},
    {&SpriteSet::LowerScenerySprite, {192, 91}},
}};

// The messages a sprite read may end with; any other one is reported as a problem.
bool IsReaderMessage(std::string_view m) {
  return m == kInputPastEnd || m == kOverflow || m == kBadFileMode;
}

// Draws the block at (x, y) with Xor and checks that only its rectangle changed, then draws it
// again and checks the screen is back as it was.
std::string DrawAndUndo(Screen& s, const SpriteBlock& b, int x, int y) {
  // One full copy serves both comparisons: the surroundings after the first draw and the whole
  // screen after the second.
  const Screen before = s;
  try {
    DrawSprite(s, b, x, y, CombineMode::Xor);
  } catch (const RunTimeError& e) {
    // Refusing a block that cannot be drawn here is allowed, but only with this message and before
    // a single byte has changed.
    if (std::string_view(e.what()) != kIllegalFunctionCall) {
      return std::string("DrawSprite failed with ") + e.what();
    }
    if (before.bytes != s.bytes) return "a refused DrawSprite changed the screen";
    return "";
  }
  // Two bits make a pixel, so a width of 112 bits is 56 pixels.
  const int w = b.WidthBits() / 2;
  const int h = b.Height();
  for (int row = 0; row < kScreenHeight; ++row) {
    const int at = PixelByte(0, row);
    if (row < y || row >= y + h) {
      // Rows clear of the block are compared whole, four pixels to the byte, which spares the
      // slower pixel loop below.
      if (std::memcmp(&before.bytes[at], &s.bytes[at], kScreenWidth / 4) != 0) {
        return "DrawSprite changed row " + std::to_string(row) + " outside its block";
      }
      continue;
    }
    for (int col = 0; col < kScreenWidth; ++col) {
      // The block's own rows need single pixels because its edge can fall inside a byte: at x = 9
      // the byte holding pixels 8 to 11 changes, yet pixel 8 must not.
      if ((col < x || col >= x + w) && GetPixel(before, col, row) != GetPixel(s, col, row)) {
        return "DrawSprite changed pixel (" + std::to_string(col) + "," + std::to_string(row) +
               ") outside its block";
      }
    }
  }
  // Xor with the same bits cancels itself: 3 ^ 1 = 2, then 2 ^ 1 = 3. This draw stands outside the
  // try, since a place accepted once must be accepted again; an exception goes on to the caller.
  DrawSprite(s, b, x, y, CombineMode::Xor);
  if (before.bytes != s.bytes) return "drawing a block twice with Xor did not restore the screen";
  return "";
}

}  // namespace

std::string CheckScreenImage(const uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Screen s;
  s.bytes.fill(kUntouched);

  // What the format says should happen.
  std::string_view want;
  // Stays 0 when the header is refused, which makes copied 0 as well and so demands an untouched
  // screen.
  std::size_t length = 0;
  // The order of these cases matters. Emptiness comes first because data[0] is read next, and the
  // marker is judged before the header's length: one wrong byte is a bad file mode, one right byte
  // is input past the end.
  if (size == 0) {
    want = kInputPastEnd;
  } else if (data[0] != kScreenImageMarker) {
    want = kBadFileMode;
  } else if (size < kScreenImageHeaderSize) {
    want = kInputPastEnd;
  } else {
    // The length is stored low byte first, so 0x10 then 0x27 gives 10000. A length beyond the
    // frame buffer is cut to its size and is no error.
    length = std::min<std::size_t>(data[5] | (data[6] << 8), kFrameBufferSize);
    if (size < kScreenImageHeaderSize + length) want = kInputPastEnd;
  }

  std::string got;
  try {
    LoadScreenImageBytes(s, bytes);
  } catch (const RunTimeError& e) {
    got = e.what();
    if (got != kInputPastEnd && got != kBadFileMode) return "unexpected message: " + got;
  } catch (const std::exception& e) {
    return Unexpected(e);
  }
  // Both are empty when the load was due to succeed and did.
  if (got != want) {
    return "gave \"" + got + "\" where \"" + std::string(want) + "\" was due";
  }
  // The data bytes that were there are copied from frame-buffer byte 0; nothing else changes.
  const std::size_t copied =
      size <= kScreenImageHeaderSize ? 0 : std::min(length, size - kScreenImageHeaderSize);
  // Runs after a failed load too: with a length of 100 but 40 data bytes present, bytes 0 to 39
  // must be copied and byte 40 onward must still hold the fill.
  for (std::size_t i = 0; i < kFrameBufferSize; ++i) {
    const uint8_t expected = i < copied ? data[kScreenImageHeaderSize + i] : kUntouched;
    if (s.bytes[i] != expected) {
      return "frame-buffer byte " + std::to_string(i) + " holds " + std::to_string(s.bytes[i]) +
             ", " + std::to_string(expected) + " was due";
    }
  }
  return "";
}

std::string CheckSpriteData(const uint8_t* data, std::size_t size) {
  SpriteSet set;
  try {
    SpriteDataReader reader =
        SpriteDataReader::FromBytes(std::string(reinterpret_cast<const char*>(data), size));
    for (const BlockAt& b : kBlocks) {
      SpriteBlock& block = set.*b.block;
      // Taken before the read, because the size of the container belongs to the block and must not
      // follow the input.
      const std::size_t count = block.words.size();
      try {
        reader.ReadBlock(block);
      } catch (const RunTimeError& e) {
        if (!IsReaderMessage(e.what())) return std::string("unexpected message: ") + e.what();
        return "";  // the program would end here
      }
      if (block.words.size() != count) return "a block's container changed its size";
    }
    reader.Close();
  } catch (const RunTimeError& e) {
    return std::string("unexpected message: ") + e.what();
  } catch (const std::exception& e) {
    return Unexpected(e);
  }

  Screen s;
  // As 37 is odd, the low byte takes all 256 values before it repeats, so neighbouring bytes
  // differ and a stray change stands out.
  for (std::size_t i = 0; i < s.bytes.size(); ++i) s.bytes[i] = static_cast<uint8_t>(i * 37);
  try {
    for (const BlockAt& b : kBlocks) {
      const SpriteBlock& block = set.*b.block;
      const int w = block.WidthBits() / 2;
      const int h = block.Height();
      // Besides the game's own place: the top left corner, the exact fit at the bottom right, and
      // x = 3, which starts the block in the last pixel of a byte.
      const Place places[] = {b.place, {0, 0}, {kScreenWidth - w, kScreenHeight - h}, {3, 1}};
      for (const Place& p : places) {
        if (std::string e = DrawAndUndo(s, block, p.x, p.y); !e.empty()) return e;
      }
      // A second draw does not undo these modes in general, so only the way they fail is checked.
      // Their marks stay on the screen, which is harmless as DrawAndUndo takes its own copy.
      for (CombineMode mode :
           {CombineMode::Copy, CombineMode::CopyInverted, CombineMode::Or, CombineMode::And}) {
        try {
          DrawSprite(s, block, b.place.x, b.place.y, mode);
        } catch (const RunTimeError& e) {
          if (std::string_view(e.what()) != kIllegalFunctionCall) {
            return std::string("DrawSprite failed with ") + e.what();
          }
        }
      }
    }
  } catch (const std::exception& e) {
    return Unexpected(e);
  }
  return "";
}

std::string CheckScript(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Script script;
  try {
    script = ParseScript(text, "fuzz");
  } catch (const ScriptError& e) {
    // The prefix is the name passed to ParseScript above, with its colon.
    if (std::string_view(e.what()).substr(0, 5) != "fuzz:") {
      return std::string("a script error without its line: ") + e.what();
    }
    return "";
  } catch (const std::exception& e) {
    return Unexpected(e);
  }
  Nanos last = 0;
  for (const ScriptEvent& ev : script.events) {
    // Equal times are allowed. As last starts at 0, a negative first time is caught too.
    if (ev.t < last) return "events out of time order";
    last = ev.t;
    if (ev.line < 1) return "an event without its line";
    // A time prints back to the same time.
    const std::optional<Nanos> again = ParseMillis(FormatMillis(ev.t));
    if (!again || *again != ev.t) return "time " + FormatMillis(ev.t) + " does not read back";
  }
  // A problem of an "# adaptive" line prints back to the same problem.
  for (const adaptive::Problem& p : script.adaptive) {
    if (adaptive::ParseScriptText(adaptive::ScriptText(p)) != p) {
      return "adaptive problem " + adaptive::ScriptText(p) + " does not read back";
    }
  }
  return "";
}

std::string CheckTrace(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // A clock that stands still keeps a replayed input from depending on the day it is run.
  GameRecorder recorder([] { return WallTime{1797800000, "2026-12-21 10:00:00"}; });
  std::vector<GameRecord> games;
  try {
    std::size_t at = 0;
    while (at < text.size()) {
      std::size_t end = text.find('\n', at);
      if (end == std::string_view::npos) end = text.size();
      // A line that yields no record is skipped, and the games finished so far are still
      // collected.
      if (const auto record = ParseTraceLine(text.substr(at, end - at))) recorder.Feed(*record);
      for (GameRecord& g : recorder.TakeFinished()) games.push_back(std::move(g));
      at = end + 1;
    }
    // Must come before the last TakeFinished, so that a game completed only by the program's end
    // is examined as well.
    recorder.EndOfProgram();
    for (GameRecord& g : recorder.TakeFinished()) games.push_back(std::move(g));
  } catch (const std::exception& e) {
    return Unexpected(e);
  }
  for (const GameRecord& g : games) {
    if (g.playedMs < 0) return "a game of negative length";
    for (const auto& [f, t] : g.facts) {
      const std::string fact = FactText(f);
      if (f.first < 0 || f.first > 999 || f.second < 0 || f.second > 999) {
        return "a fact out of range: " + fact;
      }
      for (int n : {t.shown, t.hit, t.firedAtWrongly, t.reachedBuilding, t.asked, t.found,
                    t.firstChance, t.foundElsewhere}) {
        if (n < 0) return "a negative count for " + fact;
      }
      // With 5 asked, 4 hit, 3 found and 2 at the first chance this passes; foundElsewhere may
      // then be 2 at most, as 3 + 3 exceeds 5.
      if (t.found > t.asked || t.firstChance > t.found || t.found > t.hit) {
        return "found more than asked, or at once more than found, for " + fact;
      }
      if (t.foundElsewhere + t.found > t.asked) return "more asks ended than were asked: " + fact;
      if (static_cast<int>(t.foundMs.size()) > t.found) return "more times than finds: " + fact;
      for (int ms : t.foundMs) {
        if (ms < 0) return "a negative time to a find of " + fact;
      }
      for (const auto& [other, n] : t.takenFor) {
        // An entry stands for a confusion that happened, so a count of zero is as wrong as a
        // negative one.
        if (n <= 0) return "a confusion counted " + std::to_string(n) + " times: " + fact;
      }
    }
  }
  return "";
}

std::string CheckRecordLines(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    std::vector<StoredGame> games;
    // The same text goes to both readers, and a refusal by this one does not keep GamesFromJson
    // from trying it.
    if (const Result<RecordLines> read = RecordLinesFromText(text); read) {
      games = read->games;
    } else if (!read.error().starts_with("line ")) {
      return "a refusal that names no line: " + read.error();
    }
    if (const Result<std::vector<StoredGame>> stored = GamesFromJson(text); stored) {
      games.insert(games.end(), stored->begin(), stored->end());
    }
    for (const StoredGame& g : games) {
      if (const std::string why = ImpossibleInGame(g.game); !why.empty()) {
        return "a game taken with " + why;
      }
    }
  } catch (const std::exception& e) {
    return Unexpected(e);
  }
  return "";
}

std::string CheckSettings(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    std::vector<std::string> refusals;
    const SettingsLayer layer = ParseSettingsText(text, "s.conf", refusals);
    for (const std::string& r : refusals) {
      if (!r.starts_with("s.conf:")) return "a refusal that names no line: " + r;
    }
    std::string why;
    std::vector<std::vector<std::string>> rosters;
    if (layer.players) rosters.push_back(*layer.players);
    if (auto roster = ParseRoster(text, &why)) rosters.push_back(*roster);
    for (const auto& roster : rosters) {
      std::vector<std::string> keys;
      for (const std::string& name : roster) {
        if (const std::string bad = WhyNotAPlayerName(name); !bad.empty()) {
          return "a roster name the name check refuses: " + bad;
        }
        // Keys are compared instead of names, so two spellings with one key count as the same
        // player.
        keys.push_back(PlayerKey(name));
      }
      // adjacent_find sees only neighbours, so equal keys must first be brought together.
      std::sort(keys.begin(), keys.end());
      if (std::adjacent_find(keys.begin(), keys.end()) != keys.end()) {
        return "a roster with a name twice";
      }
    }
  } catch (const std::exception& e) {
    return Unexpected(e);
  }
  return "";
}

}  // namespace gq::fuzz
