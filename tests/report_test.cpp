// gorbel report on a fixture record: the grids in the picture, the CSV files, the weakest
// facts, the period, deleting a player's record and the command line.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>

#include "game_fixture.h"
#include "record/store_sqlite.h"
#include "report/grid_picture.h"

namespace gq::testing {
namespace {

namespace fs = std::filesystem;
constexpr FactOperation kX = FactOperation::Multiply;
constexpr FactOperation kD = FactOperation::Divide;

struct Shell {
  int status = -1;
  std::string out;  // standard output and error
};

Shell Gorbel(const std::string& args) {
  const std::string command = "'" GORBEL_BINARY "' " + args + " 2>&1";
  Shell r;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return r;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) r.out.append(buffer, n);
  const int raw = pclose(p);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return r;
}

// Two games of Ann on two days, and one of Bo.
struct Fixture {
  TempDir dir;
  fs::path db = dir.path() / "fixture.sqlite";
  Fixture() {
    std::string error;
    auto store = HistoryStore::Open(db.string(), nullptr, &error);
    EXPECT_TRUE(store) << error;
    GameRecord first;
    first.startedAt = "2026-12-10 16:00:00";
    first.settings = {7, 9, 2, false, "", "both"};
    first.ending = "time";
    first.hits = 10;
    first.misses = 6;
    first.playedMs = 119500;
    first.facts = {{{kX, 7, 8}, {3, 0, 2, 0}},  {{kX, 6, 7}, {3, 2, 1, 0}},
                   {{kX, 3, 4}, {2, 1, 0, 0}},  {{kX, 2, 2}, {4, 3, 0, 0}},
                   {{kD, 56, 7}, {2, 0, 2, 0}}, {{kD, 12, 3}, {3, 3, 0, 0}},
                   {{kD, 0, 5}, {4, 3, 1, 0}}};
    GameRecord second = first;
    second.startedAt = "2026-12-16 17:30:00";
    second.settings = {3, 6, 1, true, "2,5", "multiply"};
    second.ending = "rounds";
    second.hits = 5;
    second.misses = 2;
    second.facts = {{{kX, 7, 8}, {2, 0, 1, 0}},  {{kX, 3, 4}, {2, 2, 0, 0}},
                    {{kX, 2, 2}, {3, 3, 0, 0}},  {{kX, 9, 9}, {4, 1, 0, 0}},
                    {{kD, 56, 7}, {1, 0, 0, 1}}, {{kD, 12, 3}, {2, 2, 0, 0}}};
    GameRecord bo = first;
    bo.facts = {{{kX, 1, 1}, {9, 9, 0, 0}}};
    EXPECT_TRUE(store->SaveGame("Ann", first, &error)) << error;
    EXPECT_TRUE(store->SaveGame("Ann", second, &error)) << error;
    EXPECT_TRUE(store->SaveGame("Bo", bo, &error)) << error;
  }
  std::string Report(const std::string& more) {
    return "report --history '" + db.string() + "' --out '" + (dir.path() / "out").string() + "' " +
           more;
  }
  fs::path Out(const char* name) const { return dir.path() / "out" / name; }
};

Picture ReadPng(const fs::path& path) {
  Picture p;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return p;
  image.format = PNG_FORMAT_RGB;
  p.width = static_cast<int>(image.width);
  p.height = static_cast<int>(image.height);
  p.pixels.resize(static_cast<std::size_t>(p.width) * p.height);
  if (!png_image_finish_read(&image, nullptr, p.pixels.data(), 0, nullptr)) p = Picture{};
  return p;
}

TEST(ReportTest, GridsPictureColoursEachCellByHowSurelyItsFactIsKnown) {
  Fixture f;
  const Shell r = Gorbel(f.Report("--player Ann"));
  ASSERT_EQ(r.status, 0) << r.out;
  const Picture png = ReadPng(f.Out("grids.png"));
  ASSERT_GT(png.width, 0);
  const struct {
    Grid grid;
    int row, column;
    Standing standing;
  } cells[] = {
      {Grid::Multiply, 7, 8, Standing::Weak},    // 0 hits of 3 tries
      {Grid::Multiply, 6, 7, Standing::Shaky},   // 2 of 3
      {Grid::Multiply, 3, 4, Standing::Nearly},  // 3 of 3
      {Grid::Multiply, 2, 2, Standing::Known},   // 6 of 6
      {Grid::Multiply, 9, 9, Standing::TooFew},  // seen 4 times, tried once
      {Grid::Multiply, 8, 7, Standing::NotShown},
      {Grid::Multiply, 1, 1, Standing::NotShown},  // Bo's fact, not Ann's
      {Grid::Divide, 7, 8, Standing::Weak},        // 56 / 7: 2 wrong, 1 ship lost
      {Grid::Divide, 3, 4, Standing::Known},       // 12 / 3: 5 of 5
      {Grid::Divide, 5, 0, Standing::Shaky},       // 0 / 5: 3 of 4
      {Grid::Divide, 8, 7, Standing::NotShown},
  };
  for (const auto& c : cells) {
    SCOPED_TRACE(std::to_string(c.row) + (c.grid == Grid::Multiply ? " x " : " / ") +
                 std::to_string(c.column));
    const PixelPoint at = GridCellOrigin(c.grid, c.row, c.column);
    // Inside the cell, away from the number in its middle.
    EXPECT_EQ(png.At(at.x + 4, at.y + 4), StandingColour(c.standing));
    EXPECT_EQ(png.At(at.x + kGridCell - 5, at.y + kGridCell - 5), StandingColour(c.standing));
  }
  // The number in a cell is how often the fact was seen: 7 x 8 five times, in ink.
  const PixelPoint seven = GridCellOrigin(Grid::Multiply, 7, 8);
  int ink = 0;
  for (int y = seven.y; y < seven.y + kGridCell; ++y) {
    for (int x = seven.x; x < seven.x + kGridCell; ++x) {
      ink += png.At(x, y) == Rgb{32, 32, 32};
    }
  }
  EXPECT_GT(ink, 40);

  EXPECT_NE(r.out.find("Practice record of Ann: 2 games, 2026-12-10 to 2026-12-16\n"
                       "The five weakest facts:\n"
                       "  1. 7 x 8 = 56: hit 0 times, fired at wrongly 3 times (seen 5 times)\n"
                       "  2. 56 / 7 = 8: hit 0 times, fired at wrongly twice, its ship reached a "
                       "building once (seen 3 times)\n"
                       "  3. 6 x 7 = 42: hit twice, fired at wrongly once (seen 3 times)\n"
                       "  4. 0 / 5 = 0: hit 3 times, fired at wrongly once (seen 4 times)\n"
                       "  5. 3 x 4 = 12: hit 3 times, fired at wrongly 0 times (seen 4 times)\n"
                       "Wrote:\n  " +
                       f.Out("report.html").string() + "\n"),
            std::string::npos)
      << r.out;
}

TEST(ReportTest, CsvFilesHoldTheFactsAndGamesOfThePeriod) {
  Fixture f;
  Shell r = Gorbel(f.Report("--player Ann"));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(ReadFile(f.Out("facts.csv")),
            "fact,operation,first,second,shown,hit,fired_at_wrongly,reached_building\n"
            "2 x 2,multiply,2,2,7,6,0,0\n"
            "3 x 4,multiply,3,4,4,3,0,0\n"
            "6 x 7,multiply,6,7,3,2,1,0\n"
            "7 x 8,multiply,7,8,5,0,3,0\n"
            "9 x 9,multiply,9,9,4,1,0,0\n"
            "0 / 5,divide,0,5,4,3,1,0\n"
            "12 / 3,divide,12,3,5,5,0,0\n"
            "56 / 7,divide,56,7,3,0,2,1\n");
  EXPECT_EQ(ReadFile(f.Out("games.csv")),
            "started_at,player,skill,range,minutes,joystick,tables,ops,ending,rounds,hits,misses,"
            "played_seconds\n"
            "2026-12-10 16:00:00,Ann,7,9,2,n,,both,time,0,10,6,119.5\n"
            "2026-12-16 17:30:00,Ann,3,6,1,y,\"2,5\",multiply,rounds,0,5,2,119.5\n");

  r = Gorbel(f.Report("--player Ann --since 2026-12-16"));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("1 game, 2026-12-16 to 2026-12-16"), std::string::npos) << r.out;
  EXPECT_NE(ReadFile(f.Out("facts.csv")).find("\n7 x 8,multiply,7,8,2,0,1,0\n"), std::string::npos);
  EXPECT_EQ(ReadFile(f.Out("facts.csv")).find("6 x 7"), std::string::npos);
}

TEST(ReportTest, ThePageIsOneSelfContainedFileWithTheGridsAndTheWeakestFacts) {
  Fixture f;
  ASSERT_EQ(Gorbel(f.Report("--player Ann")).status, 0);
  const std::string html = ReadFile(f.Out("report.html"));
  for (const char* part :
       {"<h1>Practice record of Ann</h1>", "From 2026-12-10 to 2026-12-16", "2 games",
        "15 hits, 8 misses", "<caption>Multiplication", "<caption>Division",
        "<li><b>7 × 8 = 56</b>: hit 0 times, fired at wrongly 3 times (seen 5 times)</li>",
        "Hits among shots, per day", "<svg", "@media print"}) {
    EXPECT_NE(html.find(part), std::string::npos) << part;
  }
  for (const char* outside : {"http:", "https:", "src=", "<link", "@import", "url("}) {
    EXPECT_EQ(html.find(outside), std::string::npos) << outside;
  }
}

TEST(ReportTest, PlayersWithoutGamesForgettingAndBadCommandLines) {
  Fixture f;
  Shell r = Gorbel(f.Report("--player Nobody"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(
      r.out.find("no games of Nobody in " + f.db.string() + " (players there: Ann (2) Bo (1))"),
      std::string::npos)
      << r.out;
  EXPECT_FALSE(fs::exists(f.Out("report.html")));

  r = Gorbel("report --forget --player Ann --history '" + f.db.string() + "'");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "Deleted the practice record of Ann (2 games) from " + f.db.string() + ".\n");
  EXPECT_EQ(Gorbel(f.Report("--player Ann")).status, 1);
  EXPECT_EQ(Gorbel(f.Report("--player Bo")).status, 0);

  const struct {
    const char* args;
    const char* says;
  } bad[] = {
      {"report --forget", "--forget needs --player NAME"},
      {"report --since 2026-02-30", "bad value '2026-02-30' for --since"},
      {"report --fullscreen", "--fullscreen is not an option of gorbel report"},
      {"--since 2026-01-01", "--since is an option of gorbel report"},
      {"report --forget --player Ann --out x", "takes no --since or --out"},
      {"report --history /nonexistent/h.sqlite", "there is no practice record at"},
  };
  for (const auto& b : bad) {
    r = Gorbel(b.args);
    EXPECT_NE(r.status, 0) << b.args;
    EXPECT_NE(r.out.find(b.says), std::string::npos) << b.args << ": " << r.out;
  }
}

}  // namespace
}  // namespace gq::testing
