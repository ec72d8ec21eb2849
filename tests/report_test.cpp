// The standings of the facts, and gorbel report on a fixture record: the grids in the picture,
// the CSV files, the weakest facts, the period, deleting a player's record and the command line.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "game_fixture.h"
#include "record/store_sqlite.h"
#include "report/forgotten_children.h"
#include "report/grid_picture.h"
#include "report/record_csv.h"
#include "report/record_json.h"
#include "report/report_files.h"
#include "run_gorbel.h"
#include "succeeded.h"

namespace gq::testing {
namespace {

namespace fs = std::filesystem;
// A fact is written {operation, first, second}. A division holds its dividend first, so {kD, 56,
// 7} is 56 / 7 = 8. The order of the factors counts: {kX, 7, 8} and {kX, 8, 7} are two facts with
// standings of their own.
constexpr FactOperation kX = FactOperation::Multiply;
constexpr FactOperation kD = FactOperation::Divide;

// Builds the counts of one fact in one game from positional arguments, so their order must be
// kept. With the defaults the fact was never asked, which is how the tests write a fact that was
// only fired at and the facts of games recorded before asks were counted. Fields not set here,
// such as foundElsewhere, keep their defaults.
FactTally Tally(int shown, int hit, int wrong, int reached, int asked = 0, int found = 0,
                int firstChance = 0, std::vector<int> foundMs = {},
                std::map<Fact, int> takenFor = {}) {
  FactTally t;
  t.shown = shown;
  t.hit = hit;
  t.firedAtWrongly = wrong;
  t.reachedBuilding = reached;
  t.asked = asked;
  t.found = found;
  t.firstChance = firstChance;
  t.foundMs = std::move(foundMs);
  t.takenFor = std::move(takenFor);
  return t;
}

// Ann: a game recorded before asks were counted, two games on two days, and one in which no
// shot was fired; and one game of Bo.
struct Fixture {
  // The directory must be declared before db, because members are initialised in the order of
  // their declaration and db is built from dir.path().
  TempDir dir;
  fs::path db = dir.path() / "fixture.sqlite";
  // The store is a local of the constructor, so its handle is gone before a test runs the program
  // on the same database. The checks are EXPECT and not ASSERT, since the fatal assertions of
  // GoogleTest return from the function and cannot be used in a constructor.
  Fixture() {
    auto store = HistoryStore::Open(db.string(), nullptr);
    EXPECT_TRUE(store) << store.error();
    GameRecord old;
    old.startedAt = "2026-12-01 15:00:00";
    // In order: skill, range, minutes, joystick, tables and ops, as the columns of games.csv show
    // them. A seventh value, adaptive, is left out here and comes out as n.
    old.settings = {7, 9, 2, false, "", "both"};
    old.ending = "time";
    old.hits = 6;
    old.misses = 1;
    // Written as 119.5 played seconds in games.csv, and as 2.0 minutes for one such game in
    // class.csv, which keeps one decimal.
    old.playedMs = 119500;
    // With asks not counted, a fact is judged by its hits among the times it was shown: 9 x 9 with
    // 5 of 5 becomes known, while 4 x 4 with 2 tries stays too few.
    old.asksCounted = false;
    old.facts = {{{kX, 9, 9}, Tally(5, 5, 0, 0)}, {{kX, 4, 4}, Tally(2, 1, 1, 0)}};
    // Each later record starts as a copy of an earlier one, so what is not set again carries over.
    // Changing the settings, ending or playedMs of one record therefore changes the expected rows
    // of the records copied from it.
    GameRecord first = old;
    first.asksCounted = true;
    first.startedAt = "2026-12-10 16:00:00";
    first.hits = 8;
    first.misses = 3;
    // The times are chosen for their medians over both games. For 3 x 4 the four times 300, 500,
    // 800 and 2000 give 650, the mean of the middle two; 6 x 8 with 500, 700 and 600 gives 600; 56
    // / 7 with 900 and 1100 gives 1000, shown as 1.0 s.
    first.facts = {{{kX, 2, 2}, Tally(2, 2, 0, 0, 2, 2, 2, {400, 600})},
                   {{kX, 3, 4}, Tally(2, 2, 0, 0, 2, 2, 2, {300, 500})},
                   {{kX, 6, 8}, Tally(3, 2, 2, 0, 2, 2, 2, {500, 700})},
                   {{kX, 7, 8}, Tally(4, 1, 0, 0, 3, 1, 0, {2400}, {{{kX, 6, 8}, 2}})},
                   {{kD, 56, 7}, Tally(3, 1, 0, 0, 3, 1, 1, {900}, {{{kD, 48, 6}, 1}})},
                   {{kD, 48, 6}, Tally(1, 0, 1, 0)}};
    GameRecord second = first;
    second.startedAt = "2026-12-16 17:30:00";
    second.settings = {3, 6, 1, true, "2,5", "multiply"};
    second.ending = "rounds";
    second.hits = 4;
    second.misses = 2;
    // Added to the first game, 7 x 8 comes to 3 + 2 = 5 asks, found once and never at the first
    // chance, taken for 6 x 8 2 + 1 = 3 times and for 5 x 8 once. 3 x 4 comes to 2 + 1 = 3 first
    // chances of 4 asks.
    second.facts = {
        {{kX, 3, 4}, Tally(2, 2, 0, 0, 2, 2, 1, {800, 2000})},
        {{kX, 6, 8}, Tally(1, 1, 1, 0, 1, 1, 1, {600})},
        {{kX, 7, 8}, Tally(2, 0, 0, 1, 2, 0, 0, {}, {{{kX, 6, 8}, 1}, {{kX, 5, 8}, 1}})},
        {{kX, 5, 8}, Tally(1, 0, 1, 0)},
        {{kD, 56, 7}, Tally(1, 1, 0, 0, 1, 1, 1, {1100})}};
    GameRecord noShot = second;
    noShot.startedAt = "2026-12-18 08:00:00";
    // A day without hits or misses has no share of hits to draw, which the test of the page relies
    // on. The game still counts in the number of games and in the period, whose last day it sets.
    noShot.hits = noShot.misses = 0;
    noShot.facts = {{{kX, 1, 1}, Tally(1, 0, 0, 1, 1)}};
    GameRecord bo = first;
    bo.facts = {{{kX, 1, 1}, Tally(3, 3, 0, 0, 3, 3, 3, {100, 100, 100})}};
    // Ann's hits add up to 6 + 8 + 4 + 0 = 18 and her misses to 1 + 3 + 2 + 0 = 6, the totals
    // expected on her page.
    for (const GameRecord* g : {&old, &first, &second, &noShot}) {
      EXPECT_TRUE(Succeeded(store->SaveGame("Ann", *g)));
    }
    EXPECT_TRUE(Succeeded(store->SaveGame("Bo", bo)));
  }
  // The arguments pass through a shell, so the paths stand in single quotes. The text in more is
  // added as it is, which lets a test quote its own values or use shell syntax in them.
  std::string Report(const std::string& more) {
    return "report --history '" + db.string() + "' --out '" + (dir.path() / "out").string() + "' " +
           more;
  }
  // An empty name gives the output directory itself, which some tests pass as the value of --out.
  fs::path Out(const char* name) const { return dir.path() / "out" / name; }
};

// Reads a PNG with libpng's simplified interface. Either step failing gives an empty Picture, so a
// caller tells failure by a width of 0. libpng releases its own state on failure and after a
// finished read, so nothing is left to free here.
Picture ReadPng(const fs::path& path) {
  Picture p;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return p;
  // Must come after the begin call, which fills in the format found in the file. Setting it then
  // asks libpng to convert to three bytes a pixel, whatever the file holds.
  image.format = PNG_FORMAT_RGB;
  p.width = static_cast<int>(image.width);
  p.height = static_cast<int>(image.height);
  p.pixels.resize(static_cast<std::size_t>(p.width) * p.height);
  // A row stride of 0 means rows packed without gaps. The bytes go straight into the pixel vector,
  // so a pixel must be exactly its three colour bytes, without padding.
  if (!png_image_finish_read(&image, nullptr, p.pixels.data(), 0, nullptr)) p = Picture{};
  return p;
}

// ---- The standings -----------------------------------------------------------------------

// A fact's games, oldest first: (asked, found at the first chance) each; {-1, n} is a game
// recorded before asks were counted, with n hits of n tries.
struct StandingCase {
  // Also becomes part of the test's name, so it must be unique and hold no spaces or punctuation.
  const char* name;
  std::vector<std::pair<int, int>> games;
  Standing expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// StandingCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const StandingCase& c, std::ostream* o) {
  *o << c.name;
}

class StandingTest : public ::testing::TestWithParam<StandingCase> {};

// Turns each pair into a stored game holding the single fact 7 x 8, summarises the games and
// compares the standing. For {4, 1} the fact was shown and asked 4 times and found once, at the
// first chance; for {-1, 5} it has 5 hits of 5 tries and no asks at all.
TEST_P(StandingTest, FromTheRecentAsks) {
  std::vector<StoredGame> games;
  const Fact f{kX, 7, 8};
  for (const auto& [asked, atOnce] : GetParam().games) {
    StoredGame g;
    g.game.asksCounted = asked >= 0;
    g.game.facts[f] = asked >= 0 ? Tally(asked, atOnce, 0, 0, asked, atOnce, atOnce)
                                 : Tally(atOnce, atOnce, 0, 0);
    // The order of the list is kept, oldest first, because the summary weighs the most recent
    // asks.
    games.push_back(g);
  }
  // The labels are compared instead of the enum values, so that a failure prints words. The
  // std::string makes it a comparison of text and not of pointers.
  const auto facts = SummariseFacts(games);
  EXPECT_EQ(StandingLabel(StandingOf(facts.at(f))),
            std::string(StandingLabel(GetParam().expected)));
}

// The shares at the edges: 3 of 4 at once in two games is known, 2 of 4 is learning, and 2 of 8,
// exactly a quarter, is not known. All 5 of 5 in a single game is still learning. Games without
// asks decide the standing until 3 asks have been counted; from then on the asks alone decide it,
// as the two cases with {-1, 5} followed by 2 and by 3 asks show.
const StandingCase kStandingCases[] = {
    {"TwoAsksAreTooFew", {{2, 2}}, Standing::TooFew},
    {"AtOnceEachTimeButInOneGameOnly", {{5, 5}}, Standing::Learning},
    {"AtOnceMostTimesInTwoGames", {{2, 1}, {2, 2}}, Standing::Known},
    {"HalfIsNotMost", {{2, 1}, {2, 1}}, Standing::Learning},
    {"AQuarterIsRarely", {{4, 1}, {4, 1}}, Standing::NotKnown},
    {"NeverAtOnce", {{3, 0}}, Standing::NotKnown},
    // Long unknown, now found at once: the newest ten asks count, not the month before.
    {"TheRecentAsksCount", {{10, 0}, {10, 0}, {5, 5}, {5, 5}}, Standing::Known},
    {"AndTheRecentMisses", {{10, 10}, {10, 10}, {5, 0}, {5, 1}}, Standing::NotKnown},
    {"OlderGamesOnly", {{-1, 5}}, Standing::Known},
    {"OlderGamesThenTooFewAsks", {{-1, 5}, {2, 0}}, Standing::Known},
    {"OlderGamesThenEnoughAsks", {{-1, 5}, {3, 0}}, Standing::NotKnown},
    {"ShownNeverAsked", {{0, 0}}, Standing::NotAsked},
};

// The prefix makes the suite Games/StandingTest, apart from the plain tests of StandingTest below,
// which have no parameter and do not use the fixture class.
INSTANTIATE_TEST_SUITE_P(Games, StandingTest, ::testing::ValuesIn(kStandingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Not known comes before learning, and within one standing the fact with more asks comes first. A
// fact that was not asked, or asked too few times, is left out however badly it went.
TEST(StandingTest, TheWeakestAreAskedFactsFromTheLowestStandingAndTheMostAsked) {
  StoredGame g;
  g.game.facts = {{{kX, 2, 3}, Tally(6, 2, 0, 0, 6, 2, 2)},   // learning, 6 asks
                  {{kX, 2, 4}, Tally(3, 0, 0, 0, 3, 0, 0)},   // not known, 3 asks
                  {{kX, 2, 5}, Tally(8, 3, 0, 0, 8, 3, 3)},   // learning, 8 asks
                  {{kX, 2, 6}, Tally(4, 1, 0, 0, 4, 1, 1)},   // not known, 4 asks
                  {{kX, 2, 7}, Tally(9, 9, 0, 0, 9, 9, 9)},   // learning (one game), never missed
                  {{kX, 2, 8}, Tally(9, 0, 9, 0)},            // only fired at
                  {{kX, 2, 9}, Tally(2, 0, 0, 0, 2, 0, 0)}};  // too few
  std::vector<std::string> weakest;
  for (const auto& [f, s] : WeakestFacts(SummariseFacts({g}))) weakest.push_back(FactText(f));
  // The two not known facts lead with 4 and 3 asks, then the three learning ones with 9, 8 and 6.
  // 2 x 7 was never missed but is learning, as it was asked in one game only, and its 9 asks put
  // it ahead of 2 x 5 and 2 x 3.
  EXPECT_EQ(weakest, (std::vector<std::string>{"2 x 6", "2 x 4", "2 x 7", "2 x 5", "2 x 3"}));
}

// Printed in black and white the cells still read: lightness runs with the standings, and the
// mark and number stand out from their cell.
TEST(StandingTest, ColoursGrowLighterFromNotKnownToNotAsked) {
  // The Rec. 709 luma weights, applied to the colour bytes as stored. They add up to 1, so the
  // result runs from 0 for black to 255 for white, and the margins of 20 and 90 below are on that
  // scale.
  auto lightness = [](Rgb c) { return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b; };
  const Standing order[] = {Standing::NotKnown, Standing::Learning, Standing::Known,
                            Standing::TooFew, Standing::NotAsked};
  for (std::size_t i = 0; i < std::size(order); ++i) {
    SCOPED_TRACE(StandingLabel(order[i]));
    // The first standing has no darker neighbour to compare with. Each later one must be lighter
    // than the one before by more than 20, so a new colour has to fit between both its neighbours.
    if (i > 0) {
      EXPECT_GT(lightness(StandingColour(order[i])), lightness(StandingColour(order[i - 1])) + 20);
    }
    // The absolute difference lets the ink be darker or lighter than its cell, so dark cells can
    // carry light ink.
    EXPECT_GT(std::abs(lightness(StandingColour(order[i])) - lightness(StandingInk(order[i]))), 90);
  }
}

// ---- gorbel report on the fixture ----------------------------------------------------------

TEST(ReportTest, GridsPictureMarksEachCellWithItsStanding) {
  Fixture f;
  const Shell r = Gorbel(f.Report("--player Ann"));
  // Stops here on failure, since the checks that follow read files which only a successful run
  // writes.
  ASSERT_EQ(r.status, 0) << r.out;
  const Picture png = ReadPng(f.Out("grids.png"));
  ASSERT_GT(png.width, 0);
  // In the division grid the row is the divisor and the column the quotient: 56 / 7 = 8 stands at
  // row 7, column 8, and 48 / 6 = 8 at row 6, column 8. In the multiplication grid 8 x 7 is not
  // asked although 7 x 8 was, as the two are not merged.
  const struct {
    Grid grid;
    int row, column;
    Standing standing;
  } cells[] = {
      {Grid::Multiply, 7, 8, Standing::NotKnown},  // never found at once in 5 asks
      {Grid::Multiply, 3, 4, Standing::Known},     // 3 of 4 at once, in two games
      {Grid::Multiply, 6, 8, Standing::Known},     // 3 of 3
      {Grid::Multiply, 2, 2, Standing::TooFew},    // asked twice
      {Grid::Multiply, 9, 9, Standing::Known},     // from the older game: 5 hits of 5
      {Grid::Multiply, 4, 4, Standing::TooFew},    // from the older game: 2 tries
      {Grid::Multiply, 5, 8, Standing::NotAsked},  // only fired at
      {Grid::Multiply, 8, 7, Standing::NotAsked},
      {Grid::Divide, 7, 8, Standing::Learning},  // 56 / 7: 2 of 4 at once
      {Grid::Divide, 6, 8, Standing::NotAsked},  // 48 / 6: only fired at
  };
  for (const auto& c : cells) {
    SCOPED_TRACE(std::to_string(c.row) + (c.grid == Grid::Multiply ? " x " : " / ") +
                 std::to_string(c.column));
    // The origin is the cell's top left pixel. Offsets 4 and kGridCell - 5 both lie four pixels in
    // from the cell's edge, at opposite corners, so the samples show that the colour fills the
    // cell.
    const PixelPoint at = GridCellOrigin(c.grid, c.row, c.column);
    // Inside the cell, away from its mark and number.
    EXPECT_EQ(png.At(at.x + 4, at.y + 4), StandingColour(c.standing));
    EXPECT_EQ(png.At(at.x + kGridCell - 5, at.y + kGridCell - 5), StandingColour(c.standing));
    // Counts the pixels that have exactly the ink colour; blended edge pixels of a letter do not
    // count. Two pixels on each side are left out so that the lines between cells cannot add to
    // the sum.
    int ink = 0;
    for (int y = at.y + 2; y < at.y + kGridCell - 2; ++y) {
      for (int x = at.x + 2; x < at.x + kGridCell - 2; ++x) {
        ink += png.At(x, y) == StandingInk(c.standing);
      }
    }
    // A mark (and the number of asks) in ink, except in a cell never asked.
    if (c.standing == Standing::NotAsked) {
      EXPECT_EQ(ink, 0);
    } else {
      EXPECT_GT(ink, 40);
    }
  }

  // Only two facts follow the heading, because the others are known, too few or not asked. The
  // text names just the most frequent mix-up of 7 x 8, the 6 x 8 with three, while facts.csv lists
  // the 5 x 8 too.
  EXPECT_NE(r.out.find("Practice record of Ann: 4 games, 2026-12-01 to 2026-12-18\n"
                       "The five weakest facts:\n"
                       "  1. 7 x 8 = 56: not known; asked five times, never found at once, found "
                       "once, 2.4 s to the shot; taken for 6 x 8 three times\n"
                       "  2. 56 / 7 = 8: learning; asked four times, found at once twice, found "
                       "twice, 1.0 s to the shot; taken for 48 / 6 once\n"
                       "Wrote:\n  " +
                       f.Out("report.html").string() + "\n"),
            std::string::npos)
      << r.out;
}

TEST(ReportTest, CsvFilesHoldTheFactsAndGamesOfThePeriod) {
  Fixture f;
  // This computer's name, which its record's games carry.
  fs::create_directories(f.dir.path() / "config/gorbel-qex");
  // The semicolon in the device name matters further down: the field is written bare while commas
  // separate the fields, and must be quoted once semicolons do.
  std::ofstream(f.dir.path() / "config/gorbel-qex/settings.conf") << "device = room;3\n";
  // Points the program at the settings in the temporary directory, and the system-wide search at a
  // path that does not exist, so that the settings of the machine running the tests cannot change
  // the device column.
  const std::string env =
      "XDG_CONFIG_HOME='" + (f.dir.path() / "config").string() + "' XDG_CONFIG_DIRS=/nonexistent ";
  // The rows of facts.csv are sums over Ann's four games, multiplication first. 7 x 8 was shown 4
  // + 2 = 6 times and hit 1 + 0 = 1 time; 6 x 8 was fired at wrongly 2 + 1 = 3 times. A fact never
  // found has an empty median, not 0, and 9 x 9 is known with 0 asks because its older game
  // decides.
  Shell r = Gorbel(f.Report("--player Ann"), env);
  ASSERT_EQ(r.status, 0) << r.out;
  // Each file begins with the byte-order mark, so that a spreadsheet reads accents as written.
  EXPECT_EQ(ReadFile(f.Out("facts.csv")),
            "\xEF\xBB\xBF"
            "fact,operation,first,second,shown,hit,fired_at_wrongly,reached_building,player,asked,"
            "found,first_chance,median_ms,standing,confused_with\n"
            "1 x 1,multiply,1,1,1,0,0,1,Ann,1,0,0,,too few,\n"
            "2 x 2,multiply,2,2,2,2,0,0,Ann,2,2,2,500,too few,\n"
            "3 x 4,multiply,3,4,4,4,0,0,Ann,4,4,3,650,known,\n"
            "4 x 4,multiply,4,4,2,1,1,0,Ann,0,0,0,,too few,\n"
            "5 x 8,multiply,5,8,1,0,1,0,Ann,0,0,0,,not asked,\n"
            "6 x 8,multiply,6,8,4,3,3,0,Ann,3,3,3,600,known,\n"
            "7 x 8,multiply,7,8,6,1,0,1,Ann,5,1,0,2400,not known,6 x 8 (3); 5 x 8 (1)\n"
            "9 x 9,multiply,9,9,5,5,0,0,Ann,0,0,0,,known,\n"
            "48 / 6,divide,48,6,1,0,1,0,Ann,0,0,0,,not asked,\n"
            "56 / 7,divide,56,7,4,2,0,0,Ann,4,2,2,1000,learning,48 / 6 (1)\n");
  // One row a game, oldest first, with Bo's game left out. The tables field 2,5 is quoted because
  // it holds the separator, and played_seconds has one decimal. The rounds stay 0 since the
  // fixture sets none.
  EXPECT_EQ(ReadFile(f.Out("games.csv")),
            "\xEF\xBB\xBF"
            "started_at,player,skill,range,minutes,joystick,tables,ops,ending,rounds,hits,misses,"
            "played_seconds,adaptive,device\n"
            "2026-12-01 15:00:00,Ann,7,9,2,n,,both,time,0,6,1,119.5,n,room;3\n"
            "2026-12-10 16:00:00,Ann,7,9,2,n,,both,time,0,8,3,119.5,n,room;3\n"
            "2026-12-16 17:30:00,Ann,3,6,1,y,\"2,5\",multiply,rounds,0,4,2,119.5,n,room;3\n"
            "2026-12-18 08:00:00,Ann,3,6,1,y,\"2,5\",multiply,rounds,0,0,0,119.5,n,room;3\n");
  // Semicolons for the spreadsheets that split on them: a field holding one is quoted, a quoted
  // one stays so, an empty one stays empty.
  r = Gorbel(f.Report("--player Ann --csv-separator ';'"), env);
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string games = ReadFile(f.Out("games.csv"));
  EXPECT_NE(games.find("\xEF\xBB\xBFstarted_at;player;skill;"), std::string::npos) << games;
  // The two semicolons in a row are the empty tables field, which must not turn into a pair of
  // quotes.
  EXPECT_NE(games.find("\n2026-12-01 15:00:00;Ann;7;9;2;n;;both;time;0;6;1;119.5;n;\"room;3\"\n"),
            std::string::npos)
      << games;
  EXPECT_NE(games.find("\n2026-12-16 17:30:00;Ann;3;6;1;y;\"2,5\";multiply;"), std::string::npos)
      << games;
  EXPECT_NE(ReadFile(f.Out("facts.csv"))
                .find("\n7 x 8;multiply;7;8;6;1;0;1;Ann;5;1;0;2400;not known;\"6 x 8 (3); 5 x 8 "
                      "(1)\"\n"),
            std::string::npos);
  // The word tab is not accepted as a separator. A bad option value ends with status 2, while a
  // sound command that finds no games ends with status 1.
  r = Gorbel(f.Report("--player Ann --csv-separator tab"));
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find("--csv-separator"), std::string::npos) << r.out;

  // The first day is included: the game of 2026-12-16 17:30 is in the period. With only that game
  // and the one of the 18th left, 7 x 8 has 2 asks and falls from not known to too few.
  r = Gorbel(f.Report("--player Ann --since 2026-12-16"));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("2 games, 2026-12-16 to 2026-12-18"), std::string::npos) << r.out;
  // Both mix-ups now have one count each, and the tie is listed in the order of the facts, 5 x 8
  // before 6 x 8. Over the whole record 6 x 8 came first with three.
  EXPECT_NE(ReadFile(f.Out("facts.csv"))
                .find("\n7 x 8,multiply,7,8,2,0,0,1,Ann,2,0,0,,too few,5 x 8 (1); 6 x 8 (1)\n"),
            std::string::npos);
  // 2 x 2 was shown only on the 10th, so it must have no row at all, not a row of zeros.
  EXPECT_EQ(ReadFile(f.Out("facts.csv")).find("2 x 2"), std::string::npos);
}

// Gives text fields a first character that a spreadsheet would take for the start of a formula,
// then walks through both CSV files and checks how each cell begins, whichever column it is in.
TEST(ReportTest, NoCsvCellStartsAFormula) {
  StoredGame g;
  // The quotes inside the name also force the field to be quoted and its quotes doubled, so the
  // walk below has to cope with both.
  g.player = "=HYPERLINK(\"x\")";
  g.game.startedAt = "+2026-12-10";
  g.game.settings.tables = "-2,5";
  g.game.ending = "@time";
  g.game.facts = {{{kX, 1, 1}, Tally(1, 0, 0, 0)}};
  for (const std::string& csv : {FactsCsv({g}), GamesCsv({g})}) {
    // Index of the current cell's first character. It moves on only at a comma or line end outside
    // quotes, so a comma inside "2,5" does not start a cell.
    std::size_t at = 0;
    bool quoted = false;
    for (std::size_t i = 0; i < csv.size(); ++i) {
      const char c = csv[i];
      // A doubled quote inside a quoted field flips this twice and leaves it as it was, so the
      // walk needs no special case for it.
      if (c == '"') quoted = !quoted;
      if (!quoted && (c == ',' || c == '\n')) at = i + 1;
      // Checks the first character of a cell and, if that is the opening quote, the one after it,
      // since a spreadsheet drops the quote before it reads the value.
      if (i == at || (i == at + 1 && csv[at] == '"')) {
        EXPECT_EQ(std::string_view("=+-@\t\r").find(c), std::string_view::npos)
            << csv.substr(at, 20);
      }
    }
  }
}

TEST(ReportTest, CellsAFormulaCouldHideInAreQuoted) {
  // Leading spaces or a NUL must not hide the sign behind them, and a NUL alone gets the
  // apostrophe too. A hyphen inside a name and a cell of nothing but spaces stay as they are. The
  // strings with a NUL are given their length, as the literal would otherwise end at the NUL.
  const struct {
    std::string cell;
    std::string written;
  } cases[] = {
      {"  =1+1", "'  =1+1"},
      {" +1", "' +1"},
      {"   -2", "'   -2"},
      {" @SUM(A1)", "' @SUM(A1)"},
      {std::string("\0=1", 3), std::string("'\0=1", 4)},
      {std::string("\0", 1), std::string("'\0", 2)},
      {"  Ana", "  Ana"},
      {"Ana-Maria", "Ana-Maria"},
      {"   ", "   "},
  };
  for (const auto& c : cases) EXPECT_EQ(CsvField(c.cell), c.written) << c.cell;
}

TEST(ReportTest, ThePageIsOneSelfContainedFileWithTheGridsAndTheWeakestFacts) {
  Fixture f;
  ASSERT_EQ(Gorbel(f.Report("--player Ann")).status, 0);
  const std::string html = ReadFile(f.Out("report.html"));
  // The headings and tooltips write the multiplication sign, while the mix-ups use a plain x as on
  // the terminal. K* with 5 is 9 x 9, whose number counts its tries in the older game, since it
  // has no asks.
  for (const char* part :
       {"<h1>Practice record of Ann</h1>", "From 2026-12-01 to 2026-12-18", "4 games",
        "18 hits, 6 misses", "<caption>Multiplication", "<caption>Division",
        "<li><b>7 × 8 = 56</b> (not known): asked five times, never found at once, found once, 2.4 "
        "s "
        "to the shot; taken for 6 x 8 three times</li>",
        "title=\"7 × 8 = 56: not known; asked five times, never found at once, found once, 2.4 s "
        "to "
        "the shot; taken for 6 x 8 three times\"><b>N</b><small>5</small></td>",
        "title=\"9 × 9 = 81: known; from older games only: hit five "
        "times\"><b>K*</b><small>5</small></td>",
        "A cell marked * is judged from games recorded before asks were counted",
        "Known: found at the first chance", "Hits among shots, per day", "<svg", "@media print"}) {
    EXPECT_NE(html.find(part), std::string::npos) << part;
  }
  // The day without a shot is left out of the chart.
  EXPECT_NE(html.find("<title>2026-12-16: 4 hits, 2 misses</title>"), std::string::npos);
  // Only the opening of the title is searched for, so that any text after the date would be found
  // as well.
  EXPECT_EQ(html.find("<title>2026-12-18"), std::string::npos);
  // Each of these could make a browser fetch something or point outside the page. The search
  // covers the whole text, so even an xmlns address on the inline svg would fail it.
  for (const char* outside : {"http:", "https:", "src=", "<link", "@import", "url("}) {
    EXPECT_EQ(html.find(outside), std::string::npos) << outside;
  }
  // What to do next comes first; made from one computer's record, the footer says so.
  EXPECT_LT(html.find("What to practise next"), html.find("<caption>Multiplication"));
  EXPECT_NE(html.find("The record is kept on this computer only."), std::string::npos);
}

// Adds one game of "Zoë" (one letter for the ë) to the record.
bool store_games_of_zoe(const fs::path& db) {
  auto store = HistoryStore::Open(db.string(), nullptr);
  GameRecord g;
  g.startedAt = "2026-12-12 10:00:00";
  g.ending = "time";
  return store && store->SaveGame("Zo\u00EB", g).ok();
}

// A report file that is the record read is refused, and the record kept.
TEST(ReportTest, AReportFileThatIsTheRecordIsRefused) {
  Fixture f;
  fs::create_directories(f.dir.path() / "out");
  // The copy of the record bears the very name that the report would write in its output
  // directory, so an unguarded run would overwrite its own source.
  const fs::path record = f.dir.path() / "out" / "games.csv";
  fs::copy_file(f.db, record);
  const std::string before = ReadFile(record);
  const Shell r = Gorbel("report --player Ann --history '" + record.string() + "' --out '" +
                         (f.dir.path() / "out").string() + "'");
  EXPECT_EQ(r.status, 2) << r.out;
  EXPECT_NE(r.out.find("is the practice record"), std::string::npos) << r.out;
  // Compared inside EXPECT_TRUE, so that a difference does not print two whole binary databases.
  EXPECT_TRUE(ReadFile(record) == before);
}

TEST(ReportTest, PlayersWithoutGamesForgettingAndBadCommandLines) {
  Fixture f;
  Shell r = Gorbel(f.Report("--player Nobody"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(
      r.out.find("no games of Nobody in " + f.db.string() + " (players there: Ann (4) Bo (1))"),
      std::string::npos)
      << r.out;
  // The refusal must come before anything is written.
  EXPECT_FALSE(fs::exists(f.Out("report.html")));

  // Without a terminal to ask on, --forget deletes only with --yes; an unknown name fails.
  const std::string forget = "report --forget --history '" + f.db.string() + "' ";
  // Input from /dev/null is no terminal, so there is nobody to confirm and the run only says what
  // it would delete.
  r = Gorbel(forget + "--player Ann </dev/null");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("would delete 4 games of Ann"), std::string::npos) << r.out;
  r = Gorbel(forget + "--player Nobody --yes");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("no player Nobody in " + f.db.string() +
                       " (players there: Ann (4) Bo (1)); nothing deleted"),
            std::string::npos)
      << r.out;
  r = Gorbel(forget + "--player ann --yes");
  EXPECT_EQ(r.status, 0) << r.out;
  // The whole output is compared, so an extra line, such as a notice about moved copies when there
  // are none, would fail.
  EXPECT_EQ(r.out,
            "gorbel: ann is taken as Ann (names match without regard to case)\n"
            "Deleted the practice record of Ann (4 games) from " +
                f.db.string() + ".\n");
  // Ann's games are gone, which gives status 1, and Bo's in the same database are still there.
  EXPECT_EQ(Gorbel(f.Report("--player Ann")).status, 1);
  EXPECT_EQ(Gorbel(f.Report("--player Bo")).status, 0);
  // Copies moved aside are named, as they are not changed; the same name typed with a
  // combining mark is the same player.
  ASSERT_TRUE(store_games_of_zoe(f.db));
  // The notice depends on the name: the path of the record followed by .unreadable- and a time.
  // The contents do not matter, as such a copy is neither read nor changed.
  const std::string copy = f.db.string() + ".unreadable-20261220-101010";
  std::ofstream(copy) << "damaged";
  // The shell's printf turns the octal bytes 314 210 into U+0308, the combining diaeresis, in
  // UTF-8. The name therefore differs from the stored one both in case and in how the ë is
  // composed.
  r = Gorbel(forget + "--player \"$(printf 'zoe\\314\\210')\" --yes");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out,
            "gorbel: zoe\u0308 is taken as Zo\u00EB (names match without regard to case)\n"
            "Deleted the practice record of Zo\u00EB (1 game) from " +
                f.db.string() +
                ".\nCopies of the record moved aside earlier, as they could not be read, "
                "are not changed and may hold games of Zo\u00EB:\n  " +
                copy + "\n");

  // The octal bytes in the names: 342 200 256 is U+202E, which reverses the text direction; 342
  // 200 250 is U+2028, the line separator; 377 occurs nowhere in UTF-8; 300 201 is an overlong
  // form of U+0001. The day -001-01-01 has the length and the hyphens of YYYY-MM-DD but a sign in
  // its year, and 2026-02-30 has the right form but is not in the calendar.
  const struct {
    const char* args;
    const char* says;
  } bad[] = {
      {"report --forget", "--forget needs --player NAME"},
      {"report --since 2026-02-30", "bad value '2026-02-30' for --since"},
      {"report --since -001-01-01", "for --since; write a day of the calendar as YYYY-MM-DD"},
      {"report --player \"$(printf 'Ann\\342\\200\\256')\"", "changes the direction"},
      {"report --player \"$(printf 'Ann\\342\\200\\250')\"", "holds a line separator"},
      {"report --player \"$(printf 'Ann\\377')\"", "not valid UTF-8 text"},
      {"report --player \"$(printf 'Ann\\300\\201')\"", "not valid UTF-8 text"},
      {"report --fullscreen", "--fullscreen is not an option of gorbel report"},
      {"--since 2026-01-01", "--since is an option of gorbel report"},
      {"report --forget --player Ann --out x", "takes no --since, --out or --class"},
      {"report --forget --player Ann --player Bo", "give --player and --history once"},
      {"report --yes --player Ann", "--yes confirms --forget"},
      {"--player Ann --player Bo", "--player is given once for a game"},
      {"report --history /nonexistent/h.sqlite", "there is no practice record at"},
  };
  for (const auto& b : bad) {
    r = Gorbel(b.args);
    EXPECT_NE(r.status, 0) << b.args;
    EXPECT_NE(r.out.find(b.says), std::string::npos) << b.args << ": " << r.out;
  }
}

// ---- Several players, the class, and records from several computers --------------------

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ReportTest, WithoutAPlayerARecordOfSeveralListsThemAndNamesMatchWithoutCase) {
  Fixture f;
  // With several players in the record and none named, the run lists them and stops with status 1
  // instead of choosing one.
  Shell r = Gorbel(f.Report(""));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("holds the games of 2 players: Ann (4) Bo (1)\nName whose report to make "
                       "with --player NAME (repeated for several), or make the class's with "
                       "--class."),
            std::string::npos)
      << r.out;
  r = Gorbel(f.Report("--player ANN"));
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("ANN is taken as Ann"), std::string::npos) << r.out;
  EXPECT_TRUE(fs::exists(f.Out("report.html")));
  // Several players: each child's page has its own name, the CSV files hold them all.
  fs::remove_all(f.dir.path() / "out");
  // The files are named after the player as stored, so bo gives report-Bo.html. With a single
  // player the names carry no suffix.
  r = Gorbel(f.Report("--player Ann --player bo"));
  EXPECT_EQ(r.status, 0) << r.out;
  for (const char* name : {"report-Ann.html", "grids-Ann.png", "report-Bo.html", "grids-Bo.png",
                           "facts.csv", "games.csv"}) {
    EXPECT_TRUE(fs::exists(f.Out(name))) << name;
  }
  EXPECT_FALSE(fs::exists(f.Out("report.html")));
  EXPECT_FALSE(fs::exists(f.Out("class.html")));
  EXPECT_NE(ReadText(f.Out("games.csv")).find(",Bo,"), std::string::npos);
  // All the names are looked up before the run gives up, so one run reports both Cy and Di.
  r = Gorbel(f.Report("--player Ann --player Cy --player Di"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("no games of Cy in " + f.db.string() + " (players there: Ann (4) Bo (1))"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("no games of Di"), std::string::npos) << r.out;
}

TEST(ReportTest, TheClassHasARowAChildWithTheirTablesAndLinksToTheirOwnPages) {
  Fixture f;
  {
    // A child whose name is no file name, and one who knows table 1 and not table 2.
    auto store = HistoryStore::Open(f.db.string(), nullptr);
    ASSERT_TRUE(store) << store.error();
    GameRecord g;
    g.startedAt = "2026-12-17 10:00:00";
    g.settings = {7, 9, 2, false, "", "both"};
    g.ending = "time";
    g.playedMs = 120000;
    // The table of a product is its second factor: 3 x 1 belongs to table 1, 4 x 2 to table 2 and
    // 7 x 8 to table 8.
    g.facts = {{{kX, 3, 1}, Tally(3, 3, 0, 0, 3, 3, 3)},
               {{kX, 4, 2}, Tally(3, 0, 2, 0, 3, 0, 0, {}, {{{kX, 4, 3}, 2}})},
               {{kX, 7, 8}, Tally(3, 0, 0, 0, 3, 0, 0)}};
    ASSERT_TRUE(Succeeded(store->SaveGame("Cy / 3b", g)));
    // The same facts are saved again on a second day, because a fact counts as known only when it
    // was found at once in more than one game. 3 x 1 then has 6 of 6 in two games.
    g.startedAt = "2026-12-18 10:00:00";
    ASSERT_TRUE(Succeeded(store->SaveGame("Cy / 3b", g)));
  }
  const Shell r = Gorbel(f.Report("--class"));
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string csv = ReadText(f.Out("class.csv"));
  EXPECT_EQ(csv.substr(0, csv.find('\n')),
            "\xEF\xBB\xBF"
            "player,games,minutes,games_last_7_days,minutes_last_7_days,last_played,facts_asked,"
            "facts_known,table_1,table_2,table_3,table_4,table_5,table_6,table_7,table_8,table_9");
  // Cy: table 1 known, table 2 and 8 not (the last seven days follow the clock, so they are
  // left out here).
  EXPECT_NE(csv.find("\nCy / 3b,2,4.0,"), std::string::npos) << csv;
  // After the day come 3 facts asked and 1 known, then the share of known facts for each table:
  // 100 for table 1, 0 for table 2, five empty fields for tables 3 to 7, 0 for table 8 and an
  // empty one for table 9. Empty means nothing was asked, which is not the same as 0.
  EXPECT_NE(csv.find(",2026-12-18 10:00,3,1,100,0,,,,,,0,\n"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\nBo,1,2.0,"), std::string::npos) << csv;
  const std::string html = ReadText(f.Out("class.html"));
  // In the name Cy / 3b both spaces and the slash each become an underscore, hence three in a row.
  // The link and the file on disk must agree on this.
  for (const char* link :
       {"href=\"report-Ann.html\"", "href=\"report-Bo.html\"", "href=\"report-Cy___3b.html\""}) {
    EXPECT_NE(html.find(link), std::string::npos) << link;
  }
  EXPECT_TRUE(fs::exists(f.Out("report-Cy___3b.html")));
  EXPECT_NE(ReadText(f.Out("report-Ann.html")).find("href=\"class.html\""), std::string::npos);
  // 7 x 8 is not known by Ann and by Cy: the class's hardest fact.
  const std::size_t hardest = html.find("<ol class=\"hardest\">");
  // Has to stop the test if the list is missing, since substr in the message below throws when it
  // starts at npos.
  ASSERT_NE(hardest, std::string::npos);
  // The search starts at the list, so the same words elsewhere on the page do not count. Ann found
  // 7 x 8 at once in 0 of 5 asks and Cy in 0 of 6.
  EXPECT_NE(html.find("<li><b>7 × 8 = 56</b>: not known by Ann and Cy / 3b", hardest),
            std::string::npos)
      << html.substr(hardest, 400);
  EXPECT_NE(r.out.find("1. 7 x 8: not known by 2"), std::string::npos) << r.out;
  for (const char* outside : {"http:", "https:", "src=", "<link", "@import", "url("}) {
    EXPECT_EQ(html.find(outside), std::string::npos) << outside;
  }
}

// Games whose first chances were judged by the earlier rule keep their counts, and each report
// says how many there are; a record without such games says nothing of it.
TEST(ReportTest, TheReportsSayHowManyGamesTheEarlierRuleJudged) {
  Fixture f;
  {
    auto store = HistoryStore::Open(f.db.string(), nullptr);
    ASSERT_TRUE(store) << store.error();
    GameRecord g;
    g.settings = {7, 9, 2, false, "", "both"};
    g.ending = "time";
    g.facts = {{{kX, 3, 1}, Tally(3, 3, 0, 0, 3, 3, 3)}};
    for (const char* day : {"2026-12-16", "2026-12-17", "2026-12-18"}) {
      g.startedAt = std::string(day) + " 10:00:00";
      // Flips the rule before each save, so the first and third games share one rule and the
      // second has the other. The count of 2 in the expected text is those two.
      g.chanceRule =
          g.chanceRule == ChanceRule::FirstFacing ? ChanceRule::Reachable : ChanceRule::FirstFacing;
      ASSERT_TRUE(Succeeded(store->SaveGame("Dee", g)));
    }
  }
  const std::string said = "2 games were judged by the earlier rule";
  const Shell dee = Gorbel(f.Report("--player Dee"));
  ASSERT_EQ(dee.status, 0) << dee.out;
  EXPECT_NE(dee.out.find(said), std::string::npos) << dee.out;
  EXPECT_NE(ReadText(f.Out("report.html")).find(said), std::string::npos);
  // Ann's run writes over Dee's report.html, so the page read next is hers. Her games keep the
  // default rule of GameRecord, and the notice must be absent.
  const Shell ann = Gorbel(f.Report("--player Ann"));
  ASSERT_EQ(ann.status, 0) << ann.out;
  EXPECT_EQ(ann.out.find("earlier rule"), std::string::npos) << ann.out;
  EXPECT_EQ(ReadText(f.Out("report.html")).find("earlier rule"), std::string::npos);
  ASSERT_EQ(Gorbel(f.Report("--class")).status, 0);
  EXPECT_NE(ReadText(f.Out("class.html")).find(said), std::string::npos);
}

TEST(ReportTest, RecordsFromAFolderAreJoinedByNameCopiesCountedOnceDamagedOnesSkipped) {
  Fixture f;
  const fs::path folder = f.dir.path() / "collected";
  fs::create_directories(folder);
  // The fixture's five games are read three times: from these two copies and from the original,
  // which is named as a second --history. That makes 15 games, of which 10 are repeats.
  fs::copy_file(f.db, folder / "computer-1.sqlite");
  fs::copy_file(f.db, folder / "computer-1 copy.sqlite");
  {
    auto other = HistoryStore::Open((folder / "computer-2.sqlite").string(), nullptr);
    ASSERT_TRUE(other) << other.error();
    GameRecord g;
    g.startedAt = "2026-12-19 11:00:00";
    g.settings = {7, 9, 2, false, "", "both"};
    g.ending = "time";
    g.hits = 5;
    // The blanks and the small letter must not make another player: the game joins Ann's four and
    // gives her the 5 in class.csv.
    ASSERT_TRUE(Succeeded(other->SaveGame(" ann ", g)));
  }
  // Two kinds of file that are no record: this one is left out and counted in a single line, while
  // the next has a database's ending but no database in it, so it is skipped by name with the
  // reason.
  std::ofstream(folder / "notes.txt") << "not a record\n";
  std::ofstream(folder / "tablet.sqlite") << "damaged on the way\n";
  const std::string before = ReadText(folder / "computer-1.sqlite");
  const Shell r = Gorbel("report --class --history '" + folder.string() + "' --history '" +
                         f.db.string() + "' --out '" + (f.dir.path() / "out").string() + "'");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("gorbel: skipped " + (folder / "tablet.sqlite").string() +
                       ": it is not a practice record"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("gorbel: left out 1 file of " + folder.string() +
                       " that is no database: notes.txt"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("10 games found in more than one record counted once."), std::string::npos)
      << r.out;
  const std::string games = ReadText(f.Out("games.csv"));
  // The heading, the five games of the fixture and the one from computer-2. The copies must add no
  // lines.
  EXPECT_EQ(std::count(games.begin(), games.end(), '\n'), 1 + 5 + 1) << games;
  EXPECT_NE(games.find("2026-12-19 11:00:00,Ann,"), std::string::npos) << games;
  EXPECT_NE(ReadText(f.Out("class.csv")).find("\nAnn,5,"), std::string::npos);
  // Reading a record for a report must not change its bytes.
  EXPECT_EQ(ReadText(folder / "computer-1.sqlite"), before);
}

// Records exported by the page (JSON lines) beside a database: a tablet's export holding Ann's
// games copied from the computer's record, one more, and a game of nobody named.
TEST(ReportTest, ThePagesExportsAreRecordsOfAFolderAndOfTheirOwn) {
  Fixture f;
  const fs::path folder = f.dir.path() / "collected";
  fs::create_directories(folder);
  fs::copy_file(f.db, folder / "computer-1.sqlite");
  std::vector<StoredGame> tablet;
  {
    Result<HistoryStore> store = HistoryStore::OpenToRead(f.db.string());
    ASSERT_TRUE(Succeeded(store));
    Result<std::vector<StoredGame>> games = store->LoadGames("Ann", "");
    ASSERT_TRUE(Succeeded(games));
    tablet = *games;
  }
  StoredGame more = tablet.back();
  // A copy of Ann's last game with a uid and start of its own is a new game, not a repeat. The
  // blank and the small letter check that exported names are joined like those of a database.
  more.player = "ann ";
  more.uid = "0123456789abcdef0123456789abcdef";
  more.game.startedAt = "2026-12-20 09:00:00";
  StoredGame nobody = more;
  nobody.player = "";
  // A uid of another form than the 32 hexadecimal digits above, so both forms have to pass through
  // the export and back.
  nobody.uid = "page-l0x1-000001-abc";
  tablet.push_back(more);
  tablet.push_back(nobody);
  const std::string lines = RecordLinesText(tablet, "tablet", "2026-12-21 10:00:00");
  std::ofstream(folder / "gorbel-qex-record-tablet-2026-12-21.jsonl") << lines;
  std::ofstream(folder / "tablet copy.jsonl") << lines;
  std::string damaged = lines;
  damaged.insert(damaged.find('\n') + 10, "\"");
  std::ofstream(folder / "damaged.jsonl") << damaged;
  // JSON lines, but not a record: it is left out like any other foreign file and not reported as
  // damaged.
  std::ofstream(folder / "trace.jsonl") << "{\"t\":0.000,\"ev\":\"startup\"}\n";

  const Shell r = Gorbel("report --class --history '" + folder.string() + "' --out '" +
                         (f.dir.path() / "out").string() + "'");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(
      r.out.find("gorbel: skipped " + (folder / "damaged.jsonl").string() + ": line 2: damaged: "),
      std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("gorbel: left out 1 file of " + folder.string() +
                       " that is no database: trace.jsonl"),
            std::string::npos)
      << r.out;
  // Ann's 4 games in the tablet's export, and all 6 of its copy.
  EXPECT_NE(r.out.find("10 games found in more than one record counted once."), std::string::npos)
      << r.out;
  const std::string games = ReadText(f.Out("games.csv"));
  // The heading, the five games of the database, Ann's additional game and the nameless one. The
  // nameless game is kept, under the player no name.
  EXPECT_EQ(std::count(games.begin(), games.end(), '\n'), 1 + 5 + 1 + 1) << games;
  EXPECT_NE(games.find("2026-12-20 09:00:00,Ann,"), std::string::npos) << games;
  EXPECT_NE(games.find("2026-12-20 09:00:00,no name,"), std::string::npos) << games;

  // An export named on its own is a record; a damaged one is refused with its line.
  const Shell one = Gorbel("report --history '" +
                           (folder / "gorbel-qex-record-tablet-2026-12-21.jsonl").string() +
                           "' --player Ann --out '" + (f.dir.path() / "one").string() + "'");
  ASSERT_EQ(one.status, 0) << one.out;
  const std::string oneGames = ReadText(f.dir.path() / "one" / "games.csv");
  // Ann's four copied games and her new one; the nameless game in the same export is not hers.
  EXPECT_EQ(std::count(oneGames.begin(), oneGames.end(), '\n'), 1 + 5) << oneGames;
  // A tablet's games: the page no longer says they are kept on this computer only.
  const std::string page = ReadText(f.dir.path() / "one" / "report.html");
  EXPECT_EQ(page.find("on this computer only"), std::string::npos);
  EXPECT_NE(page.find(": games of more than this computer."), std::string::npos);
  // In a folder a damaged export is skipped and the rest is reported. Named on its own it leaves
  // nothing to report, so the run fails.
  const Shell bad = Gorbel("report --history '" + (folder / "damaged.jsonl").string() +
                           "' --player Ann --out '" + (f.dir.path() / "bad").string() + "'");
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.out.find("cannot read the practice record " + (folder / "damaged.jsonl").string() +
                         ": line 2: damaged: "),
            std::string::npos)
      << bad.out;
}

// ---- One child under every way of writing the name -------------------------------------------

// Games saved under the spellings of the names table, oldest first; the names of one child are
// one player everywhere, shown as first written.
struct SpellingsFixture {
  TempDir dir;
  fs::path db = dir.path() / "class.sqlite";
  SpellingsFixture() {
    auto store = HistoryStore::Open(db.string(), nullptr);
    EXPECT_TRUE(store) << store.error();
    // Starts at 10 so that each day has two digits: the eleven names fall on the 10th to the 20th,
    // in the order listed, which settles the spelling first written.
    int day = 10;
    // Three spellings of Ana, then pairs that differ in case and in how an accent is composed,
    // then ß against SS. The last two stay two children: the dotted capital İ does not match a
    // plain i.
    for (const char* name : {"Ana", "ana", " ANA ", "Zo\u00EB", "ZOE\u0308", "\u00C9lodie",
                             "E\u0301lodie", "Stra\u00DFe", "STRASSE", "\u0130lker", "ilker"}) {
      GameRecord g;
      g.startedAt = "2026-12-" + std::to_string(day++) + " 10:00:00";
      g.ending = "time";
      g.hits = 3;
      g.facts = {{{kX, 7, 8}, Tally(2, 1, 0, 0, 2, 1, 1, {900})}};
      EXPECT_TRUE(store && store->SaveGame(name, g).ok());
    }
  }
  std::string Report(const std::string& args) const {
    return "report --history '" + db.string() + "' --out '" + (dir.path() / "out").string() + "' " +
           args;
  }
};

TEST(ReportTest, EveryWayOfWritingAChildsNameFindsTheSameGames) {
  SpellingsFixture f;
  // The spelling asked for need not be in the record: ZOË, strasse and Ilker are each found
  // through another one. The heading shows the spelling saved first, and the count is the sum over
  // all spellings of the child.
  const struct {
    const char* asked;
    const char* shown;
    int games;
  } cases[] = {
      {"ana", "Ana", 3},
      {" ANA ", "Ana", 3},
      {"zo\u00EB", "Zo\u00EB", 2},
      {"ZO\u00CB", "Zo\u00EB", 2},
      {"\u00E9lodie", "\u00C9lodie", 2},
      {"E\u0301LODIE", "\u00C9lodie", 2},
      {"strasse", "Stra\u00DFe", 2},
      {"\u0130LKER", "\u0130lker", 1},
      {"Ilker", "ilker", 1},
  };
  for (const auto& c : cases) {
    const Shell r = Gorbel(f.Report("--player '" + std::string(c.asked) + "'"));
    EXPECT_EQ(r.status, 0) << c.asked << ": " << r.out;
    EXPECT_NE(r.out.find(std::string("Practice record of ") + c.shown + ": " +
                         std::to_string(c.games) + (c.games == 1 ? " game" : " games")),
              std::string::npos)
        << c.asked << ": " << r.out;
  }
  // The class: one row a child.
  Shell r = Gorbel(f.Report("--class"));
  ASSERT_EQ(r.status, 0) << r.out;
  for (const char* row : {"Ana: 3 games", "Zo\u00EB: 2 games", "\u00C9lodie: 2 games",
                          "Stra\u00DFe: 2 games", "\u0130lker: 1 game", "ilker: 1 game"}) {
    EXPECT_NE(r.out.find(row), std::string::npos) << row << "\n" << r.out;
  }
  // The colon ties the search to the start of a child's row, so that a later spelling with a row
  // of its own would be found.
  for (const char* other : {"ana:", "ZOE\u0308:", "STRASSE:"}) {
    EXPECT_EQ(r.out.find(other), std::string::npos) << other << "\n" << r.out;
  }
}

TEST(ReportTest, ForgetDeletesOneChildUnderEveryWayOfWritingTheNameAndSaysWhich) {
  SpellingsFixture f;
  const std::string forget = "report --forget --history '" + f.db.string() + "' ";
  // Without a terminal nothing is deleted, and the names it would take are said.
  Shell r = Gorbel(forget + "--player 'zo\u00EB' </dev/null");
  EXPECT_EQ(r.status, 1);
  // Before deleting, the spellings are listed with their counts, so that a user can see whether
  // two children are about to be taken for one.
  EXPECT_NE(r.out.find("would delete 2 games of Zo\u00EB from " + f.db.string() +
                       " (written Zo\u00EB (1 game) and ZOE\u0308 (1 game))"),
            std::string::npos)
      << r.out;
  r = Gorbel(forget + "--player 'zo\u00EB' --yes");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Deleted the practice record of Zo\u00EB (2 games, written Zo\u00EB and "
                       "ZOE\u0308) from"),
            std::string::npos)
      << r.out;
  r = Gorbel(forget + "--player 'ILKER' --yes");  // İlker is another child
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Deleted the practice record of ilker (1 game) from"), std::string::npos)
      << r.out;
  r = Gorbel(f.Report("--class"));
  EXPECT_EQ(r.out.find("Zo\u00EB"), std::string::npos) << r.out;
  // Searching for ilker: does not hit the row of İlker, whose first letter is a different
  // character; that row must still be there, as checked below.
  EXPECT_EQ(r.out.find("ilker:"), std::string::npos) << r.out;
  for (const char* kept : {"Ana: 3 games", "\u0130lker: 1 game", "Stra\u00DFe: 2 games"}) {
    EXPECT_NE(r.out.find(kept), std::string::npos) << kept << "\n" << r.out;
  }
}

// A record may hold two children whose names fold together (written before names were compared
// by their keys): on a terminal, forget lists them and asks which.
TEST(ReportTest, ForgetAsksWhichWhenTheNamesOfOneKeyMayBeTwoChildren) {
  // The question is asked only on a terminal, which script(1) provides here. Without that tool the
  // test is skipped, not failed.
  if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "no script(1)";
  const struct {
    const char* answer;
    int status;
    const char* says;
    int zoeLeft;  // games of the key left
  } cases[] = {
      {"ZO\u00CB", 0, "Deleted the practice record of ZO\u00CB (1 game, written ZO\u00CB) from", 2},
      {"yes", 0, "Deleted the practice record of Zo\u00EB (3 games, written Zo\u00EB and ZO\u00CB)",
       0},
      {"zo\u00EB", 1, "Nothing deleted.", 3},  // only a name as listed picks one
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    TempDir dir;
    const fs::path db = dir.path() / "h.sqlite";
    {
      auto store = HistoryStore::Open(db.string(), nullptr);
      ASSERT_TRUE(store) << store.error();
      int day = 10;
      // Leaves Zoë with two games, ZOË with one and Ana with one. Answering ZOË removes one game
      // and leaves 2 of the key, yes removes all 3, and a spelling that is not listed removes
      // none.
      for (const char* name : {"Zo\u00EB", "ZO\u00CB", "Zo\u00EB", "Ana"}) {
        GameRecord g;
        g.startedAt = "2026-12-" + std::to_string(day++) + " 10:00:00";
        g.ending = "time";
        ASSERT_TRUE(store->SaveGame(name, g).ok());
      }
    }
    // script(1) gives the command a terminal; the answer is typed on it.
    const std::string command =
        "report --forget --history '" + db.string() + "' --player 'zo\u00EB'";
    // Gorbel puts the program in front of its arguments, so a harmless --version run comes first
    // and the real pipeline follows in the same shell. In script, -q drops its own messages, -e
    // passes on the command's exit status and -c names the command; its log goes to /dev/null.
    const Shell r = Gorbel("--version >/dev/null; printf '%s\\n' '" + std::string(c.answer) +
                           "' | script -qec \"'" GORBEL_BINARY "' " + command + "\" /dev/null");
    EXPECT_NE(r.out.find("The record writes Zo\u00EB as Zo\u00EB (2 games) and ZO\u00CB (1 game): "
                         "one child, or two whose names are alike?"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    // Opened after the run has ended, so the counts are those on disk. LoadGames matches by key,
    // so zoë counts what is left under both spellings.
    auto store = HistoryStore::OpenToRead(db.string());
    ASSERT_TRUE(store) << store.error();
    EXPECT_EQ(store->LoadGames("zo\u00EB", "")->size(), static_cast<std::size_t>(c.zoeLeft));
    // The other child in the record must keep her game whatever was answered.
    EXPECT_EQ(store->LoadGames("ana", "")->size(), 1u);
  }
}

// Names read from a file are shown escaped on the terminal and put into no file name.
TEST(ReportTest, ANameFromAFileThatBreaksTheRuleIsShownEscapedAndNamesNoFile) {
  TempDir dir;
  const fs::path db = dir.path() / "h.sqlite";
  {
    auto store = HistoryStore::Open(db.string(), nullptr);
    ASSERT_TRUE(store) << store.error();
    GameRecord g;
    g.startedAt = "2026-12-12 10:00:00";
    g.ending = "time";
    // The first name holds terminal sequences that would set the window title and clear the
    // screen, the second a character that reverses the text direction. The command line refuses
    // such a name, but the store takes it, so a record can bring one to the report.
    for (const char* name : {"\x1b]2;owned\x07\x1b[2J", "x\u202Eevil"}) {
      ASSERT_TRUE(store->SaveGame(name, g).ok());
    }
  }
  const fs::path out = dir.path() / "out";
  const Shell r =
      Gorbel("report --class --history '" + db.string() + "' --out '" + out.string() + "'");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("\u202E"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\\x1B]2;owned\\x07\\x1B[2J"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("x\\u{202E}evil"), std::string::npos) << r.out;
  // The readable parts of the names are looked for as well, so replacing only the control
  // characters would not be enough.
  for (const auto& e : fs::directory_iterator(out)) {
    const std::string name = e.path().filename().string();
    EXPECT_EQ(name.find("evil"), std::string::npos) << name;
    EXPECT_EQ(name.find("owned"), std::string::npos) << name;
  }
}

// A machine whose settings name a class record folder reports, without --history, from its own
// record and every device's file in the folder, each game once.
TEST(ReportTest, WithAClassRecordFolderTheReportReadsEveryDevicesFile) {
  Fixture f;
  const fs::path home = f.dir.path() / "home";
  fs::create_directories(home / "data/gorbel-qex");
  fs::create_directories(home / "config/gorbel-qex");
  // The place where the program looks for its own record under XDG_DATA_HOME, which lets the run
  // below go without --history.
  fs::copy_file(f.db, home / "data/gorbel-qex/history.sqlite");
  // The blank in the folder's name checks that the value of the records setting is read to the end
  // of its line.
  const fs::path folder = f.dir.path() / "class records";
  fs::create_directories(folder);
  std::ofstream(home / "config/gorbel-qex/settings.conf")
      << "records = " << folder.string() << "\n";
  std::vector<StoredGame> tablet;
  {
    Result<HistoryStore> store = HistoryStore::OpenToRead(f.db.string());
    ASSERT_TRUE(Succeeded(store));
    tablet = *store->LoadGames("Ann", "");
  }
  StoredGame more = tablet.back();
  // A new uid makes the copied game a fifth one; the other four keep theirs and are recognised as
  // the games of the machine's own record.
  more.uid = "0123456789abcdef0123456789abcdef";
  more.game.startedAt = "2026-12-20 09:00:00";
  tablet.push_back(more);
  std::ofstream(folder / "gorbel-qex-record-tablet.jsonl")
      << RecordLinesText(tablet, "tablet", "2026-12-21 10:00:00");
  const std::string env = "XDG_DATA_HOME='" + (home / "data").string() + "' XDG_CONFIG_HOME='" +
                          (home / "config").string() + "' XDG_CONFIG_DIRS=/nonexistent ";
  const Shell r = Gorbel("report --player Ann --out '" + f.Out("").string() + "'", env);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Practice record of Ann: 5 games"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("4 games found in more than one record counted once."), std::string::npos)
      << r.out;

  // Ann forgotten in the folder: old copies of her games do not bring her back.
  std::ofstream(folder / kClassFolderFile) << "# left in June\nforgotten = ann \n";
  // Ann's games are still in the machine's own record and in the tablet's file; the entry in the
  // folder keeps both out of the class.
  const Shell gone = Gorbel("report --class --out '" + f.Out("").string() + "'", env);
  EXPECT_EQ(ReadText(f.Out("class.csv")).find("\nAnn,"), std::string::npos);
  EXPECT_NE(gone.out.find("gorbel: left out Ann, forgotten in " + folder.string() + "/" +
                          kClassFolderFile),
            std::string::npos)
      << gone.out;
  // The list of the forgotten lies among the records, but must not be reported as a file that is
  // no database.
  EXPECT_EQ(gone.out.find("no database"), std::string::npos) << gone.out;
}

// The class folder's list of forgotten children: names separated by commas on any number of
// lines, comments left out; any other line refused with its place.
TEST(ReportTest, TheClassFolderNamesTheForgottenChildren) {
  TempDir dir;
  struct Case {
    std::string text;
    std::vector<std::string> names;
    std::string error;  // the end of the refusal, "" for none
  };
  for (const Case& c :
       {Case{"", {}, ""},
        Case{"forgotten = Ben\n# Cai stays\nforgotten=Dee, Zo\u00eb ,\n",
             {"Ben", "Dee", "Zo\u00eb"},
             ""},
        Case{"forgotten = Ben\nplayers = Ana\n", {}, ":2: not a line of forgotten = NAMES"}}) {
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // it is read. Opening it also empties the file of the case before.
    std::ofstream(dir.path() / kClassFolderFile) << c.text;
    const Result<std::vector<std::string>> names = ForgottenChildren(dir.path().string());
    if (c.error.empty()) {
      ASSERT_TRUE(names) << names.error();
      EXPECT_EQ(*names, c.names) << c.text;
    } else {
      ASSERT_FALSE(names);
      // Only the end is compared, since the text before it depends on the temporary directory.
      EXPECT_TRUE(names.error().ends_with(c.error)) << names.error();
    }
  }
  EXPECT_TRUE(IsForgotten({"Ben"}, " bEN"));
  fs::remove(dir.path() / kClassFolderFile);
  // No list in the folder means that nobody is forgotten; it is not an error.
  EXPECT_TRUE(ForgottenChildren(dir.path().string())->empty());
}

// A fact asked three times, one of them found on another ship, is too few: the legend says
// so in the same terms, not "asked fewer than 3 times" beside a cell that shows 3.
TEST(ReportTest, TheLegendsTooFewMatchesTheStanding) {
  // Filled in by hand, as if three asks had been summarised: the one found elsewhere is not among
  // the recent asks, so 3 - 1 = 2 are judged. The standing follows the 2, while the cell shows the
  // 3.
  FactSummary s;
  s.total.asked = 3;
  s.total.foundElsewhere = 1;
  s.recentAsked = 2;
  EXPECT_EQ(StandingOf(s), Standing::TooFew);
  EXPECT_EQ(CellNumber(s), 3);
  const std::string rules = StandingRulesText();
  EXPECT_NE(rules.find("Too few: fewer than 3 asks counted, once those found on another ship are "
                       "left out"),
            std::string::npos)
      << rules;
}

// games.csv and the games list say which games adaptive practice dealt and the device each was
// played on, as the record it was read from tells: this computer (its "device" setting) for the
// games of its own record, the export's device for a page's, a game imported into a page its own
// device, and nothing for a database found in a folder of copies that does not name it.
TEST(ReportTest, EachGameSaysWhetherItWasAdaptiveAndItsDevice) {
  TempDir dir;
  const fs::path home = dir.path() / "home";
  // This is the machine's own record under the XDG_DATA_HOME used below, so its games take the
  // device from the settings even when the path is given with --history.
  const fs::path db = home / "data/gorbel-qex/history.sqlite";
  fs::create_directories(db.parent_path());
  fs::create_directories(home / "config/gorbel-qex");
  GameRecord adaptive;
  adaptive.startedAt = "2026-12-10 09:00:00";
  // The last value is adaptive. The tables 7,8 put a comma inside a quoted field, which the
  // reading of the rows below has to allow for.
  adaptive.settings = {7, 9, 2, false, "7,8", "multiply", true};
  adaptive.ending = "time";
  adaptive.hits = 3;
  adaptive.misses = 1;
  adaptive.playedMs = 120000;
  adaptive.facts = {{{kX, 7, 8}, Tally(3, 3, 0, 0, 3, 3, 3, {500, 600, 700})}};
  GameRecord classic = adaptive;
  classic.startedAt = "2026-12-11 09:00:00";
  classic.settings = {7, 9, 2, false, "", "both"};
  std::vector<StoredGame> onTablet;
  {
    auto store = HistoryStore::Open(db.string(), nullptr);
    ASSERT_TRUE(Succeeded(store));
    ASSERT_TRUE(Succeeded(store->SaveGame("Ann", adaptive)));
    ASSERT_TRUE(Succeeded(store->SaveGame("Ann", classic)));
    // The page imported the computer's adaptive game from its class folder file.
    onTablet = {store->LoadGames("Ann", "")->front()};
    onTablet[0].device = "room-3";
  }
  StoredGame tablets = onTablet[0];
  tablets.uid = "0123456789abcdef0123456789abcdef";
  // With no device of its own a game takes that of the export, tablet 2.
  tablets.device = "";
  tablets.game.startedAt = "2026-12-12 09:00:00";
  onTablet.push_back(tablets);
  tablets.uid = "fedcba9876543210fedcba9876543210";
  tablets.game.startedAt = "2026-12-13 09:00:00";
  // The classic settings leave out the adaptive value, so this game has to come out as n.
  tablets.game.settings = classic.settings;
  onTablet.push_back(tablets);
  const std::string exported = RecordLinesText(onTablet, "tablet 2", "2026-12-14 10:00:00");
  const fs::path page = dir.path() / "gorbel-qex-record-tablet 2.jsonl";
  std::ofstream(page) << exported;
  const fs::path copies = dir.path() / "stick";
  fs::create_directories(copies);
  // A database under another name and outside the machine's data directory. Nothing in it tells
  // the device, so the game of the 11th gets an empty field; the game of the 10th still gets
  // room-3, from its copy in the export.
  fs::copy_file(db, copies / "from another computer.sqlite");
  std::ofstream(copies / "tablet.jsonl") << exported;
  const fs::path folder = dir.path() / "class records";
  fs::create_directories(folder);
  std::ofstream(folder / "gorbel-qex-record-tablet 2.jsonl") << exported;

  const struct Case {
    const char* what;
    std::string settings;
    std::string history;  // --history; "" for the machine's own record and its class folder
    std::map<std::string, std::string> rows;  // started_at: "adaptive,device"
    // False only for the desktop record, where both games were played on the same device and a
    // column would tell nothing.
    bool listByDevice;                        // the games list has the device column
  } cases[] = {
      {"a desktop record",
       "device = room-3\n",
       db.string(),
       {{"2026-12-10 09:00:00", "y,room-3"}, {"2026-12-11 09:00:00", "n,room-3"}},
       false},
      {"a page export",
       "device = room-3\n",
       page.string(),
       {{"2026-12-10 09:00:00", "y,room-3"},
        {"2026-12-12 09:00:00", "y,tablet 2"},
        {"2026-12-13 09:00:00", "n,tablet 2"}},
       true},
      {"a folder of copies",
       "device = room-3\n",
       copies.string(),
       {{"2026-12-10 09:00:00", "y,room-3"},
        {"2026-12-11 09:00:00", "n,"},
        {"2026-12-12 09:00:00", "y,tablet 2"},
        {"2026-12-13 09:00:00", "n,tablet 2"}},
       true},
      {"the class folder",
       "device = room-3\nrecords = " + folder.string() + "\n",
       "",
       {{"2026-12-10 09:00:00", "y,room-3"},
        {"2026-12-11 09:00:00", "n,room-3"},
        {"2026-12-12 09:00:00", "y,tablet 2"},
        {"2026-12-13 09:00:00", "n,tablet 2"}},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Written anew for each case, so that the records line of one case does not reach another.
    std::ofstream(home / "config/gorbel-qex/settings.conf") << c.settings;
    const fs::path out = dir.path() / "out" / c.what;
    const std::string env = "XDG_DATA_HOME='" + (home / "data").string() + "' XDG_CONFIG_HOME='" +
                            (home / "config").string() + "' XDG_CONFIG_DIRS=/nonexistent ";
    const Shell r = Gorbel("report --player Ann --out '" + out.string() + "'" +
                               (c.history.empty() ? "" : " --history '" + c.history + "'"),
                           env);
    ASSERT_EQ(r.status, 0) << r.out;
    std::istringstream games(ReadText(out / "games.csv"));
    std::string line;
    // Takes the heading off first, so that the loop sees only games.
    std::getline(games, line);
    EXPECT_TRUE(line.ends_with(",played_seconds,adaptive,device")) << line;
    std::map<std::string, std::string> rows;
    while (std::getline(games, line)) {
      // The last two fields: the device is written as it is (no comma in these).
      const std::size_t device = line.rfind(',');
      // Counted from the right, because the quoted tables field may hold a comma of its own. A row
      // ending in 120.0,y,room-3 gives y,room-3, and one ending in n, with no device gives n, with
      // the comma kept. The first 19 characters are the start time.
      const std::size_t adaptiveAt = line.rfind(',', device - 1);
      rows[line.substr(0, 19)] = line.substr(adaptiveAt + 1);
    }
    // Compares the whole map, so a game too many fails as well as a missing or wrong one.
    EXPECT_EQ(rows, c.rows);
    const std::string html = ReadText(out / "report.html");
    EXPECT_EQ(html.find("<th>device</th>") != std::string::npos, c.listByDevice);
    EXPECT_NE(html.find("tables 7,8, multiply only, adaptive</td>"), std::string::npos);
  }
}

}  // namespace
}  // namespace gq::testing
