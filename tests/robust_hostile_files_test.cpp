// The whole program on damaged game files: each file missing, empty, a folder, unreadable,
// cut short at many points, or with bad contents. Every case must end with the game's message at
// the step where the game reads that file (or run on, where the reader accepts the file).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "host/headless/headless_host.h"
#include "platform/errors.h"
#include "platform/pc.h"
#include "platform/time_constants.h"
#include "run.h"
#include "synthetic_data.h"
#include "trace_pipe.h"
#include "trace_reader/trace_record.h"

namespace gq {
namespace {

namespace fs = std::filesystem;
using bot::kPictureFill;

// Where the program was when it ended.
enum class Stage {
  FirstPicture,   // loading GORBEL1.SCR
  FirstBlocks,    // reading blocks 1..15 of IMAGES.DAT
  SecondPicture,  // loading GORBEL2.SCR
  LastBlock,      // reading block 16
  Title,          // loading GORBEL3.SCR
  Play,           // a game had started
};

const char* StageName(Stage s) {
  static const char* kNames[] = {"GORBEL1.SCR", "blocks 1-15", "GORBEL2.SCR",
                                 "block 16",    "title",       "play"};
  return kNames[static_cast<int>(s)];
}

enum class Damage {
  Bytes,
  Missing,
  Folder,
  Unreadable,
  Pipe,   // a FIFO nobody writes: must not block the program
  Zeros,  // a link to /dev/zero: must not be read for ever
  Huge,   // a 4 GiB sparse file of zero bytes
};

struct HostileCase {
  std::string name;
  std::string file;
  Damage damage = Damage::Bytes;
  std::string bytes;    // the file's contents for Damage::Bytes
  std::string message;  // the run-time error due; empty when the program runs on
  Stage stage = Stage::Play;
};

// Names the case in test listings.
void PrintTo(const HostileCase& c, std::ostream* os) {
  *os << c.name;
}

const char* const kFiles[] = {"GORBEL1.SCR", "GORBEL2.SCR", "GORBEL3.SCR", "IMAGES.DAT"};

Stage StageOf(const std::string& file) {
  if (file == "GORBEL1.SCR") return Stage::FirstPicture;
  if (file == "GORBEL2.SCR") return Stage::SecondPicture;
  if (file == "GORBEL3.SCR") return Stage::Title;
  return Stage::FirstBlocks;
}

// The sprite data text as its numbers, to damage one of them.
std::vector<std::string> SpriteTokens() {
  std::vector<std::string> tokens;
  for (int16_t v : bot::SyntheticSpriteIntegers()) tokens.push_back(std::to_string(v));
  return tokens;
}

std::string Join(const std::vector<std::string>& tokens, std::size_t count, const char* lineEnd,
                 const char* separator = ",", std::size_t perLine = 16) {
  std::string text;
  for (std::size_t i = 0; i < count && i < tokens.size(); ++i) {
    text += tokens[i];
    text += (i + 1) % perLine == 0 || i + 1 == count ? lineEnd : separator;
  }
  return text;
}

// Index of the first integer of block `order` (1..16) in the file.
std::size_t BlockStart(int order) {
  std::size_t at = 0;
  for (int b = 1; b < order; ++b) at += bot::SyntheticBlockShapes()[b - 1].integers;
  return at;
}

constexpr std::size_t kFirstFifteen = 2152;
constexpr std::size_t kAllIntegers = 3411;

std::vector<HostileCase> Cases() {
  std::vector<HostileCase> cases;
  const std::string bad = "Bad file mode", past = "Input past end", overflow = "Overflow",
                    missing = "File not found", disk = "Disk Media Error",
                    illegal = "Illegal function call";

  // Every file: missing, empty, a folder in its place, unreadable.
  for (const char* f : kFiles) {
    const std::string n = std::string(f).substr(0, std::string(f).find('.'));
    const Stage at = StageOf(f);
    cases.push_back({n + "_missing", f, Damage::Missing, "", missing, at});
    cases.push_back({n + "_empty", f, Damage::Bytes, "", past, at});
    cases.push_back({n + "_folder", f, Damage::Folder, "", disk, at});
    cases.push_back({n + "_unreadable", f, Damage::Unreadable, "", disk, at});
    cases.push_back({n + "_pipe", f, Damage::Pipe, "", disk, at});
    cases.push_back({n + "_dev_zero", f, Damage::Zeros, "", disk, at});
    // Zero bytes: no picture marker, and no field ends in the sprite data.
    cases.push_back({n + "_huge", f, Damage::Huge, "", bad, at});
  }

  // The pictures.
  for (int p = 0; p < 3; ++p) {
    const std::string f = kFiles[p];
    const std::string n = f.substr(0, f.find('.'));
    const Stage at = StageOf(f);
    const std::string good = bot::SyntheticPicture(kPictureFill[p]);
    for (std::size_t cut : {1, 3, 6, 7, 8, 4096, 16390}) {
      cases.push_back(
          {n + "_cut_at_" + std::to_string(cut), f, Damage::Bytes, good.substr(0, cut), past, at});
    }
    for (char marker : {'\xFE', '\0', 'G'}) {
      std::string b = good;
      b[0] = marker;
      cases.push_back(
          {n + "_marker_" + std::to_string(uint8_t(marker)), f, Damage::Bytes, b, bad, at});
    }
    std::string header = good.substr(0, 7);
    auto withLength = [&](int length, std::size_t dataBytes) {
      std::string b = header;
      b[5] = static_cast<char>(length & 0xFF);
      b[6] = static_cast<char>(length >> 8);
      return b + std::string(dataBytes, static_cast<char>(kPictureFill[p]));
    };
    // A length of 0 copies nothing; one past the frame buffer is cut to it.
    cases.push_back({n + "_length_0", f, Damage::Bytes, withLength(0, 0), "", Stage::Play});
    cases.push_back(
        {n + "_length_65535", f, Damage::Bytes, withLength(65535, 16384), "", Stage::Play});
    cases.push_back(
        {n + "_length_65535_short", f, Damage::Bytes, withLength(65535, 100), past, at});
    std::string anyPlace = good;
    anyPlace[1] = anyPlace[2] = anyPlace[3] = anyPlace[4] = '\xFF';
    cases.push_back({n + "_any_segment_and_offset", f, Damage::Bytes, anyPlace, "", Stage::Play});
    cases.push_back({n + "_trailing_bytes", f, Damage::Bytes, good + "\x1A junk", "", Stage::Play});
  }

  // The sprite data.
  const std::string dat = "IMAGES.DAT";
  const std::vector<std::string> t = SpriteTokens();
  for (std::size_t count : {std::size_t{1}, std::size_t{486}, kFirstFifteen - 1}) {
    cases.push_back({"IMAGES_cut_after_" + std::to_string(count), dat, Damage::Bytes,
                     Join(t, count, "\r\n"), past, Stage::FirstBlocks});
  }
  for (std::size_t count : {kFirstFifteen, std::size_t{3000}, kAllIntegers - 1}) {
    cases.push_back({"IMAGES_cut_after_" + std::to_string(count), dat, Damage::Bytes,
                     Join(t, count, "\r\n"), past, Stage::LastBlock});
  }
  {
    // Cut inside a number: the digits that are there still make an integer.
    std::string text = Join(t, 1001, "\r\n");
    text.resize(text.size() - 3);
    cases.push_back(
        {"IMAGES_cut_inside_a_number", dat, Damage::Bytes, text, past, Stage::FirstBlocks});
    std::string noEnd = Join(t, kAllIntegers, "\r\n");
    noEnd.resize(noEnd.size() - 2);
    cases.push_back({"IMAGES_no_last_line_end", dat, Damage::Bytes, noEnd, "", Stage::Play});
  }
  auto with = [&](std::size_t index, const std::string& value) {
    std::vector<std::string> v = t;
    v[index] = value;
    return Join(v, v.size(), "\r\n");
  };
  cases.push_back({"IMAGES_letters", dat, Damage::Bytes, with(20, "AB"), bad, Stage::FirstBlocks});
  cases.push_back({"IMAGES_letters_in_block_16", dat, Damage::Bytes, with(BlockStart(16) + 5, "1O"),
                   bad, Stage::LastBlock});
  cases.push_back(
      {"IMAGES_hexadecimal", dat, Damage::Bytes, with(7, "0x1F"), bad, Stage::FirstBlocks});
  cases.push_back({"IMAGES_40000", dat, Damage::Bytes, with(BlockStart(2) + 3, "40000"), overflow,
                   Stage::FirstBlocks});
  cases.push_back(
      {"IMAGES_minus_32769", dat, Damage::Bytes, with(30, "-32769"), overflow, Stage::FirstBlocks});
  cases.push_back({"IMAGES_many_digits", dat, Damage::Bytes, with(30, std::string(40, '9')),
                   overflow, Stage::FirstBlocks});
  cases.push_back({"IMAGES_40000_in_block_16", dat, Damage::Bytes,
                   with(BlockStart(16) + 9, "40000"), overflow, Stage::LastBlock});
  {
    std::vector<std::string> v = t;
    v[BlockStart(16) + 9] = "32767";
    v[BlockStart(16) + 10] = "-32768";
    cases.push_back(
        {"IMAGES_range_ends", dat, Damage::Bytes, Join(v, v.size(), "\r\n"), "", Stage::Play});
  }
  // A block header claiming the whole screen reads like any other; the game fails when it
  // draws the block, at the start of the first round.
  for (auto [order, name] : {std::pair{1, "upper_scenery"}, std::pair{16, "lower_scenery"},
                             std::pair{13, "firing_head"}}) {
    std::vector<std::string> v = t;
    v[BlockStart(order)] = "640";
    v[BlockStart(order) + 1] = "200";
    cases.push_back({std::string("IMAGES_320x200_") + name, dat, Damage::Bytes,
                     Join(v, v.size(), "\r\n"), illegal, Stage::Play});
  }
  {
    // On the screen, but more rows than its container holds.
    std::vector<std::string> v = t;
    v[BlockStart(13) + 1] = "80";
    cases.push_back({"IMAGES_header_past_its_container", dat, Damage::Bytes,
                     Join(v, v.size(), "\r\n"), illegal, Stage::Play});
  }
  cases.push_back(
      {"IMAGES_lf_alone", dat, Damage::Bytes, Join(t, t.size(), "\n"), "", Stage::Play});
  cases.push_back(
      {"IMAGES_cr_alone", dat, Damage::Bytes, Join(t, t.size(), "\r"), "", Stage::Play});
  cases.push_back({"IMAGES_one_a_line", dat, Damage::Bytes, Join(t, t.size(), "\r\n", ",", 1), "",
                   Stage::Play});
  cases.push_back({"IMAGES_blanks_and_tabs", dat, Damage::Bytes,
                   Join(t, t.size(), " \r\n", " ,\t "), "", Stage::Play});
  {
    std::vector<std::string> more = t;
    more.insert(more.end(), 50, "7");
    cases.push_back({"IMAGES_extra_integers", dat, Damage::Bytes, Join(more, more.size(), "\r\n"),
                     "", Stage::Play});
  }
  // Blank lines and commas at the ends of lines are no fields; an empty field between two
  // commas is an error where it stands, not a 0 that shifts every word behind it.
  cases.push_back(
      {"IMAGES_blank_lines", dat, Damage::Bytes, Join(t, t.size(), "\r\n\r\n"), "", Stage::Play});
  cases.push_back({"IMAGES_comma_at_line_ends", dat, Damage::Bytes, Join(t, t.size(), ",\r\n"), "",
                   Stage::Play});
  {
    std::vector<std::string> v = t;
    v[BlockStart(3) + 2] += ",";
    cases.push_back({"IMAGES_empty_field", dat, Damage::Bytes, Join(v, v.size(), "\r\n"), bad,
                     Stage::FirstBlocks});
    v = t;
    v[BlockStart(16) + 2] += ",";
    cases.push_back({"IMAGES_empty_field_in_block_16", dat, Damage::Bytes,
                     Join(v, v.size(), "\r\n"), bad, Stage::LastBlock});
  }
  cases.push_back({"IMAGES_end_of_file_mark", dat, Damage::Bytes,
                   Join(t, t.size(), "\r\n") + "\x1A" + "garbage,", "", Stage::Play});
  return cases;
}

struct Outcome {
  int status = -1;
  std::string message;  // of the "error" trace record
  int exitStatus = -1;  // of the "exit" trace record
  std::string errorOutput;  // what the program said on standard error
  Stage stage = Stage::FirstPicture;
};

// A folder with the synthetic game files in it as the current folder, restored afterwards.
class HostileFiles : public ::testing::TestWithParam<HostileCase> {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "gq_hostile_XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    std::string error;
    ASSERT_TRUE(bot::WriteGameFiles(dir_.string(), bot::SyntheticGameFiles(), error)) << error;
    startDir_ = fs::current_path();
  }
  void TearDown() override {
    fs::current_path(startDir_);
    std::error_code ec;
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    for (const char* f : kFiles) fs::permissions(dir_ / f, fs::perms::owner_all, ec);
    fs::remove_all(dir_, ec);
  }

  // Runs the program in the folder with a space bar press once the title is up, to the end of
  // the script. onRecord sees each trace record as the game writes it.
  Outcome Run(const std::string& scriptText = "1000 key space\n3000 end\n",
              const std::function<void(const TraceRecord&)>& onRecord = nullptr) {
    Outcome o;
    bool title = false, play = false;
    double errorAt = -1;
    bot::TracePipe trace(
        [&](const TraceRecord& r) {
          if (r.ev == "screen") {
            title |= r.Str("name") == "title";
            play |= r.Str("name") == "play";
          } else if (r.ev == "error") {
            o.message = r.Str("message");
            errorAt = r.t;
          } else if (r.ev == "exit") {
            o.exitStatus = static_cast<int>(r.Int("status"));
          }
          if (onRecord) onRecord(r);
        },
        [](const std::string& line) { ADD_FAILURE() << "bad trace line " << line; }, false);

    fs::current_path(dir_);
    Pc pc;
    pc.trace.out = &trace;
    HeadlessHost host(pc, ParseScript(scriptText), HeadlessOptions{});
    pc.host = &host;
    std::ostringstream ignored;
    std::streambuf* cerr = std::cerr.rdbuf(ignored.rdbuf());
    o.status = RunOnHost(pc, host);
    std::cerr.rdbuf(cerr);
    o.errorOutput = ignored.str();
    pc.host = nullptr;
    fs::current_path(startDir_);

    // Before play, the step is told by the time (each loading picture is held a while) and by
    // which picture's last byte is in the frame buffer (past the shown rows, so the error's text
    // cannot touch it).
    const uint8_t last = pc.screen.bytes[kFrameBufferSize - 1];
    const bool secondHeld = errorAt >= static_cast<double>(kLoadingPictureHold) / kNanosPerMilli;
    if (play) {
      o.stage = Stage::Play;
    } else if (title) {
      o.stage = Stage::Title;
    } else if (secondHeld) {
      o.stage = last == kPictureFill[1] ? Stage::LastBlock : Stage::SecondPicture;
    } else {
      o.stage = last == kPictureFill[0] ? Stage::FirstBlocks : Stage::FirstPicture;
    }
    return o;
  }

  void Damage(const HostileCase& c) {
    const fs::path p = dir_ / c.file;
    fs::remove(p);
    switch (c.damage) {
      case Damage::Bytes:
        std::ofstream(p, std::ios::binary) << c.bytes;
        break;
      case Damage::Missing:
        break;
      case Damage::Folder:
        fs::create_directory(p);
        break;
      case Damage::Unreadable:
        std::ofstream(p, std::ios::binary) << "\xFD";
        fs::permissions(p, fs::perms::none);
        break;
      case Damage::Pipe:
        ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
        break;
      case Damage::Zeros:
        fs::create_symlink("/dev/zero", p);
        break;
      case Damage::Huge:
        std::ofstream(p, std::ios::binary).close();
        fs::resize_file(p, std::uintmax_t{4} << 30);
        break;
    }
  }

  fs::path dir_;
  fs::path startDir_;
};

TEST_P(HostileFiles, EndWithTheMessageWhereTheFileIsRead) {
  const HostileCase& c = GetParam();
  if (c.damage == Damage::Unreadable && geteuid() == 0) {
    GTEST_SKIP() << "root reads a file whatever its permissions";
  }
  Damage(c);
  const Outcome o = Run();
  if (c.message.empty()) {
    EXPECT_EQ(o.message, "");
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.exitStatus, 0);
  } else {
    EXPECT_EQ(o.message, c.message);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.exitStatus, 1);
  }
  EXPECT_EQ(StageName(o.stage), std::string(StageName(c.stage)));
  // Besides the game's message, a line in plain words names the file and its folder.
  if (!c.message.empty() && c.stage != Stage::Play) {
    const std::string line = "gorbel: The game file " + c.file;
    EXPECT_NE(o.errorOutput.find(line), std::string::npos) << o.errorOutput;
    EXPECT_NE(o.errorOutput.find(" the folder " + fs::canonical(dir_).string()), std::string::npos)
        << o.errorOutput;
  }
}

INSTANTIATE_TEST_SUITE_P(AllFiles, HostileFiles, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

// The title picture is read again at every visit: one gone by then ends the program on the way
// back from the menu, long after start-up.
class TitleRemovedLater : public HostileFiles {};

TEST_F(TitleRemovedLater, EndsOnTheWayBackFromTheMenu) {
  // Ctrl-P opens the menu; the file goes while the menu is up; option 5 returns to the title.
  int removed = 0;
  const Outcome o = Run("1000 key ctrl-p\n2000 key 5\n3000 end\n", [&](const TraceRecord& r) {
    if (r.ev == "screen" && r.Str("name") == "menu") {
      fs::remove(dir_ / "GORBEL3.SCR");
      ++removed;
    }
  });
  EXPECT_EQ(removed, 1);
  EXPECT_EQ(o.message, "File not found");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(StageName(o.stage), std::string(StageName(Stage::Title)));
}

}  // namespace
}  // namespace gq
