// Replays the fuzz targets' seed corpora and every input they once failed on
// (tests/fuzz/regressions/<target>/) through the same checks, in the ordinary test run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz_checks.h"

namespace gq::fuzz {
namespace {

namespace fs = std::filesystem;

// Runs each table entry's check over the files in that target's corpus and regressions folders,
// read whole as raw bytes. A check reports a problem as non-empty text, which fails the test
// beside the file's path.
struct Target {
  const char* name;
  std::string (*check)(const uint8_t*, std::size_t);
};

const Target kTargets[] = {
    {"screen_image", CheckScreenImage},
    {"sprite_data", CheckSpriteData},
    {"script", CheckScript},
    {"trace", CheckTrace},
    {"record_lines", CheckRecordLines},
    {"settings", CheckSettings},
};

// A file that cannot be opened comes back as an empty string, so the check then sees zero bytes.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(FuzzReplay, CorporaAndRegressionInputsBehave) {
  const fs::path root = GORBEL_FUZZ_DIR;
  for (const Target& t : kTargets) {
    int seeds = 0;
    for (const char* kind : {"corpus", "regressions"}) {
      const fs::path dir = root / kind / t.name;
      // A target may have no regressions folder, but a missing corpus folder leaves seeds at 0 and
      // fails below.
      if (!fs::exists(dir)) continue;
      for (const auto& entry : fs::directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        const std::string bytes = ReadFile(entry.path());
        EXPECT_EQ(t.check(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), "")
            << entry.path();
        if (std::string(kind) == "corpus") ++seeds;
      }
    }
    EXPECT_GT(seeds, 0) << "no seed corpus for " << t.name;
  }
}

}  // namespace
}  // namespace gq::fuzz
