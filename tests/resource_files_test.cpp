/*
 * Feeds hand-built byte strings to a screen-image loader and to a reader of 16-bit integers in
 * text, and compares the outcome with expected bytes, numbers or error texts. Helpers build the
 * input, a per-test directory holds the files that some tests write, and a thrown run-time error
 * is turned into an optional string so that success and failure compare alike. Several tests push
 * the same bytes through a file and through memory, since both routes must agree. The last test
 * uses random bytes and accepts either a value or a run-time error.
 */
#include "resources/resource_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/errors.h"

namespace gq {
namespace {

namespace fs = std::filesystem;

// A fresh directory for the test's files, removed afterwards.
class TempDir : public ::testing::Test {
 protected:
  // Suite name, test name and process id together form the directory name, so test processes
  // running at the same time do not delete each other's files.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / (std::string("gq_resources_") + info->test_suite_name() +
                                        "_" + info->name() + "_" + std::to_string(::getpid()));
    // Clears what an earlier process with the same id may have left; a path that does not exist is
    // no error here.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Write(const std::string& name, const std::string& bytes) {
    const fs::path p = dir_ / name;
    // The temporary stream is destroyed at the end of this statement, so the bytes are flushed and
    // the file closed before a test opens it. Binary mode keeps line ends and 0x1A bytes as given.
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

// Builds a seven-byte header, the marker and three 16-bit words with the low byte first, followed
// by the data. Length 16384 (0x4000) becomes the bytes 00 40. The length is not compared with the
// data, which lets tests declare more or less than they supply; only its low 16 bits are kept.
std::string Image(int length, const std::string& data, int segment = 0xB800, int offset = 0) {
  std::string out;
  out += static_cast<char>(kScreenImageMarker);
  for (int v : {segment, offset, length}) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
  }
  return out + data;
}

// With seed 1 the bytes run 1, 8, 15, 22 and so on, repeating after 256. Neighbours differ, so a
// copy shifted by one byte shows up.
std::string Pattern(std::size_t n, int seed) {
  std::string out(n, '\0');
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<char>((i * 7 + seed) & 0xFF);
  return out;
}

// Gives the error text, or nullopt when f returns normally. Any other exception type passes
// through and fails the test.
template <typename F>
std::optional<std::string> ErrorOf(F&& f) {
  try {
    f();
  } catch (const RunTimeError& e) {
    return std::string(e.what());
  }
  return std::nullopt;
}

using ScreenImageTest = TempDir;

TEST_F(ScreenImageTest, LoadsFromFileAndMemoryAlike) {
  struct Case {
    const char* what;
    std::string bytes;
    std::optional<std::string_view> error;
    std::size_t copied;  // frame-buffer bytes that hold the data afterwards
  };
  const std::string full = Pattern(16384, 1);
  // The header is seven bytes, so substr(0, 6) lacks the high byte of the length. In the 65535
  // case only 16388 data bytes follow, yet no error is expected: the length must be cut to 16384
  // before the data can run out.
  const Case cases[] = {
      {"empty file", "", kInputPastEnd, 0},
      {"wrong marker", "\xFE" + Image(4, "abcd").substr(1), kBadFileMode, 0},
      {"marker only", Image(4, "").substr(0, 1), kInputPastEnd, 0},
      {"short header", Image(4, "").substr(0, 6), kInputPastEnd, 0},
      {"header only", Image(4, ""), kInputPastEnd, 0},
      {"short picture keeps what was copied", Image(10, full.substr(0, 4)), kInputPastEnd, 4},
      {"length 0 copies nothing", Image(0, full.substr(0, 20)), std::nullopt, 0},
      {"whole frame buffer", Image(16384, full), std::nullopt, 16384},
      {"length 65535 cut to the frame buffer", Image(65535, full + "more"), std::nullopt, 16384},
      {"segment and offset ignored", Image(16192, full.substr(0, 16192), 0x1234, 0xFFFF),
       std::nullopt, 16192},
      {"trailing bytes not read", Image(5, full.substr(0, 5) + "\x1a\xFF\xFF"), std::nullopt, 5},
  };
  for (const Case& c : cases) {
    for (bool fromFile : {true, false}) {
      Screen s;
      // A filler value makes bytes the loader should have left alone recognisable, both past the
      // picture and after an early error.
      s.bytes.fill(0x55);
      const uint64_t version = s.version;
      const auto error = ErrorOf([&] {
        if (fromFile) {
          LoadScreenImage(s, Write("PICTURE.SCR", c.bytes));
        } else {
          LoadScreenImageBytes(s, c.bytes);
        }
      });
      const char* source = fromFile ? " (file)" : " (memory)";
      // data() is read up to a zero byte, so the error constants must be null-terminated.
      EXPECT_EQ(error, c.error ? std::optional<std::string>(c.error->data()) : std::nullopt)
          << c.what << source;
      for (std::size_t i = 0; i < s.bytes.size(); ++i) {
        const uint8_t want = i < c.copied ? static_cast<uint8_t>(full[i]) : 0x55;
        ASSERT_EQ(s.bytes[i], want) << c.what << source << " byte " << i;
      }
      // The version must rise even when the load ends in an error after a partial copy, as in the
      // short picture case.
      if (c.copied > 0) {
        EXPECT_GT(s.version, version) << c.what << source;
      }
      EXPECT_EQ(s.mode, DisplayMode::Initial);  // no mode or colour change
    }
  }
}

TEST_F(ScreenImageTest, FileErrors) {
  Write("plain", Image(1, "x"));
  fs::create_directories(dir_ / "folder");
  struct Case {
    std::string path;
    std::string_view error;
  };
  const Case cases[] = {
      {Path("MISSING.SCR"), kFileNotFound},          {Path("nodir/GORBEL1.SCR"), kFileNotFound},
      {Path("plain/GORBEL1.SCR"), kFileNotFound},  // a file where a directory should be
      {Path(std::string(5000, 'x')), kFileNotFound}, {Path("folder"), kDiskMediaError},
  };
  // The path is cut to 80 characters in the failure message because one case is 5000 long.
  for (const Case& c : cases) {
    Screen s;
    EXPECT_EQ(ErrorOf([&] { LoadScreenImage(s, c.path); }), std::string(c.error))
        << c.path.substr(0, 80);
  }
}

// Asking for more integers than the data holds lets the reader's error escape to the caller.
std::vector<int16_t> ReadAll(SpriteDataReader& r, std::size_t count) {
  std::vector<int16_t> out;
  for (std::size_t i = 0; i < count; ++i) out.push_back(r.ReadInteger());
  return out;
}

TEST(SpriteDataTest, LineLayoutsAndSeparatorsGiveTheSameIntegers) {
  // Includes both ends of the 16-bit range; one of the texts also writes zero as -0.
  const std::vector<int16_t> want = {14, 7, -16369, 0, 3, 32767, -32768};
  const char* texts[] = {
      "14\r\n7\r\n-16369\r\n0\r\n3\r\n32767\r\n-32768\r\n",
      "14,7,-16369,0\r\n3,32767,-32768\r\n",
      "14,7,-16369\r\n0,3\r\n32767,-32768",
      "14\n7\n-16369\n0\n3\n32767\n-32768\n",
      "14,7,-16369,0\n3,32767,-32768\n",
      "  14 , 7 ,\t-16369 ,0\t\r\n 3,  32767  ,-32768  \r\n",
      "14 7 -16369 0 3 32767 -32768",
      "+14,+7,-16369,-0,+3,32767,-32768",
      "14\r7\r-16369\r0\r3\r32767\r-32768\r",
  };
  for (const char* text : texts) {
    SpriteDataReader r = SpriteDataReader::FromBytes(text);
    EXPECT_EQ(ReadAll(r, want.size()), want) << text;
  }
}

// A blank line is no field, and a comma at the end of a line only ends the field before it:
// neither shifts the words that follow.
TEST(SpriteDataTest, BlankLinesAndCommasAtLineEndsAreNoField) {
  struct Case {
    std::string text;
    std::vector<int16_t> want;
  };
  const Case cases[] = {
      {"1\r\n\r\n3", {1, 3}},   {"1\n\n\n3", {1, 3}},     {"1,\r\n3", {1, 3}},
      {"1, \r\n\r\n3", {1, 3}}, {"\r\n \r\n1,2", {1, 2}}, {"1 ,\t\n3,", {1, 3}},
  };
  for (const Case& c : cases) {
    SpriteDataReader r = SpriteDataReader::FromBytes(c.text);
    EXPECT_EQ(ReadAll(r, c.want.size()), c.want) << c.text;
    // One further read proves that the blank line or final comma produced no extra field.
    EXPECT_EQ(ErrorOf([&] { r.ReadInteger(); }), std::string(kInputPastEnd)) << c.text;
  }
}

TEST(SpriteDataTest, Errors) {
  struct Case {
    std::string text;
    std::size_t goodBefore;  // integers read before the error
    std::string_view error;
  };
  // A malformed field outranks a large one: 99999x is a bad file mode, not an overflow. The
  // literals are split after \x1a because a following digit would be taken into the hex escape,
  // and the explicit length 2 keeps the zero byte in the string.
  const Case cases[] = {
      {"", 0, kInputPastEnd},
      {"   \t ", 0, kInputPastEnd},
      {"1,2", 2, kInputPastEnd},
      {"1,2,", 2, kInputPastEnd},
      {"1,2\r\n", 2, kInputPastEnd},
      {"1,2\x1a"
       "3,4",
       2, kInputPastEnd},  // Ctrl-Z ends the data
      {"\x1a"
       "5",
       0, kInputPastEnd},
      {"7\x1a", 1, kInputPastEnd},
      {"32768", 0, kOverflow},
      {"-32769", 0, kOverflow},
      {"1,99999999999999999999999999", 1, kOverflow},
      {"12a", 0, kBadFileMode},
      {"abc", 0, kBadFileMode},
      {"-", 0, kBadFileMode},
      {"+", 0, kBadFileMode},
      {"1.5", 0, kBadFileMode},
      {"0x10", 0, kBadFileMode},
      {"--1", 0, kBadFileMode},
      {"1-", 0, kBadFileMode},
      {"99999x", 0, kBadFileMode},
      {std::string("1\0", 2), 0, kBadFileMode},
      // An empty field, between two commas or before a comma that starts a line.
      {"1,,3", 1, kBadFileMode},
      {",,", 0, kBadFileMode},
      {"1, ,3", 1, kBadFileMode},
      {"1,\r\n,3", 1, kBadFileMode},
      // A field longer than any number ends the reading as soon as it is that long.
      {std::string(100, '\0'), 0, kBadFileMode},
      {"1," + std::string(1000, '7'), 1, kOverflow},
  };
  for (const Case& c : cases) {
    SpriteDataReader r = SpriteDataReader::FromBytes(c.text);
    // These reads stand outside ErrorOf, so an error that comes too early fails the test instead
    // of passing as the expected one.
    for (std::size_t i = 0; i < c.goodBefore; ++i) r.ReadInteger();
    EXPECT_EQ(ErrorOf([&] { r.ReadInteger(); }), std::string(c.error)) << c.text;
  }
}

// Blocks share one read position and ignore line ends: the first takes 14, 1, -16369, the empty
// one takes nothing, the second takes 8, 1, 255, and 9 comes next.
TEST(SpriteDataTest, BlocksTakeTheirCountAndNoMore) {
  SpriteDataReader r = SpriteDataReader::FromBytes("14,1,-16369\r\n8,1,255,9,10\r\n");
  SpriteBlock first(3);
  SpriteBlock second(3);
  SpriteBlock none;
  r.ReadBlock(first);
  r.ReadBlock(none);
  r.ReadBlock(second);
  EXPECT_EQ(first.words, (std::vector<int16_t>{14, 1, -16369}));
  EXPECT_EQ(second.words, (std::vector<int16_t>{8, 1, 255}));
  EXPECT_EQ(r.ReadInteger(), 9);  // more data than the blocks need is fine

  // Only 10 is left, so a block of four runs out after one integer.
  SpriteBlock tooBig(4);
  EXPECT_EQ(ErrorOf([&] { r.ReadBlock(tooBig); }), std::string(kInputPastEnd));
}

using SpriteDataFileTest = TempDir;

TEST_F(SpriteDataFileTest, ReadsAFileLikeMemory) {
  std::string text;
  // Values climb from -32768 in steps of 19 to 32022, staying within 16 bits. A line ends after
  // each index divisible by 9, so the first line holds one number and the text finishes with a
  // comma.
  for (int i = 0; i < 3411; ++i) text += std::to_string(i * 19 - 32768) + (i % 9 ? "," : "\r\n");
  const std::string path = Write("IMAGES.DAT", text);
  SpriteDataReader fromFile = SpriteDataReader::Open(path);
  SpriteDataReader fromMemory = SpriteDataReader::FromBytes(text);
  EXPECT_EQ(ReadAll(fromFile, 3411), ReadAll(fromMemory, 3411));
  EXPECT_EQ(ErrorOf([&] { fromFile.ReadInteger(); }), std::string(kInputPastEnd));

  SpriteDataReader again = SpriteDataReader::Open(path);
  EXPECT_EQ(again.ReadInteger(), -32768);
  // The read position moves along with the reader, so the second value, -32768 + 19, follows.
  SpriteDataReader moved = std::move(again);
  EXPECT_EQ(moved.ReadInteger(), -32749);
  moved.Close();
  // Plenty of numbers remain, but a closed reader reports the end of input.
  EXPECT_EQ(ErrorOf([&] { moved.ReadInteger(); }), std::string(kInputPastEnd));
}

TEST_F(SpriteDataFileTest, FileErrors) {
  EXPECT_EQ(ErrorOf([&] { SpriteDataReader::Open(Path("IMAGES.DAT")); }),
            std::string(kFileNotFound));
  fs::create_directories(dir_ / "folder");
  // Opening and reading are both inside the lambda, so the error for a directory may come from
  // either step; for a missing file, opening alone must fail.
  const auto error = ErrorOf([&] {
    SpriteDataReader r = SpriteDataReader::Open(Path("folder"));
    r.ReadInteger();
  });
  EXPECT_EQ(error, std::string(kDiskMediaError));
}

TEST(SpriteDataTest, AnyBytesEndInAValueOrAnError) {
  // The fixed seed repeats the same inputs on every run, so a failure can be reproduced.
  std::mt19937 rng(11);
  const std::string alphabet =
      "0123456789+- ,\t\r\n\x1a"
      "a\xff";
  for (int round = 0; round < 3000; ++round) {
    std::string text(rng() % 24, '\0');
    for (char& c : text) {
      // About a quarter of the bytes take any value; the others come from characters the reader
      // treats specially, which gets more texts past the first field.
      c = (rng() % 4 == 0) ? static_cast<char>(rng()) : alphabet[rng() % alphabet.size()];
    }
    SpriteDataReader r = SpriteDataReader::FromBytes(text);
    SpriteBlock block(8);
    try {
      r.ReadBlock(block);
    } catch (const RunTimeError&) {
    }
    Screen s;
    try {
      // The declared length is random while at most 23 data bytes follow, so it rarely matches
      // them. Nothing is asserted about the result; another exception type or a crash would fail
      // the test.
      LoadScreenImageBytes(s, Image(static_cast<int>(rng()), text));
    } catch (const RunTimeError&) {
    }
  }
}

}  // namespace
}  // namespace gq
