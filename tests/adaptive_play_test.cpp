// Adaptive practice in whole runs of the program: the record's missed facts come back more
// often, a recording's problems replay exactly without the record, a record that cannot be read
// never stops a game, and damaged "# adaptive" lines are refused with the line named.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <ctime>
#include <fstream>
#include <sstream>
#include <thread>

#include "adaptive/from_record.h"
#include "game_fixture.h"
#include "record/game_recorder.h"
#include "record/store_sqlite.h"
#include "report/record_json.h"
#include "settings/setting_values.h"
#include "succeeded.h"

namespace gq::testing {
namespace {

// Two one-minute games with a shot every 0.35 s, whatever the head faces.
std::string PlayScript(const std::string& header = "") {
  std::ostringstream s;
  s << header << "# settings minutes=1\n";
  for (int game = 0; game < 2; ++game) {
    const int start = 1000 + game * 70000;
    s << start << " key a\n";
    for (int t = start + 800; t < start + 62000; t += 350) s << t << " key i\n";
  }
  s << "145000 end\n";
  return s.str();
}

// "YYYY-MM-DD 10:00:00" of n days before today, local time.
std::string DaysAgo(int n) {
  const std::time_t t = std::time(nullptr) - static_cast<std::time_t>(n) * 86400;
  std::tm local{};
  localtime_r(&t, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d 10:00:00", &local);
  return text;
}

// A fact's counts in a game: asked twice, found every time (at once when known), or missed.
void SetTally(FactTally& t, bool known) {
  t.shown = 2;
  t.hit = known ? 2 : 1;
  t.reachedBuilding = known ? 0 : 1;
  t.asked = 2;
  t.found = known ? 2 : 1;
  t.firstChance = known ? 2 : 0;
}

// Six days of games of every fact; weak facts were missed on each of them.
void WriteRecord(const std::filesystem::path& db, const std::string& player, int weakTable) {
  std::string notice;
  Result<HistoryStore> store = HistoryStore::Open(db.string(), &notice);
  ASSERT_TRUE(store) << store.error();
  for (int day = 6; day >= 1; --day) {
    GameRecord g;
    g.startedAt = DaysAgo(day);
    g.settings = {7, 9, 1, false, "", "both"};
    g.ending = "time";
    for (int b = 0; b <= 9; ++b) {
      for (int a = 0; a <= 9; ++a) {
        SetTally(g.facts[{FactOperation::Multiply, a, b}], b != weakTable);
        if (b > 0) SetTally(g.facts[{FactOperation::Divide, a * b, b}], b != weakTable);
      }
    }
    ASSERT_TRUE(Succeeded(store->SaveGame(player, g)));
  }
}

int CountTable(const std::vector<TraceLine>& events, int table) {
  int n = 0;
  for (const TraceLine& p : EventsNamed(events, "problem")) n += p.Int("second") == table ? 1 : 0;
  return n;
}

TEST(AdaptivePlay, TheMissedTablesComeBackMoreOften) {
  SyntheticData data;
  TempDir work;
  const std::filesystem::path db = work.path() / "history.sqlite";
  WriteRecord(db, "Ana", 7);
  WriteRecord(db, "Bo", -1);
  const std::string history = "--history '" + db.string() + "' --adaptive --player ";
  const BinaryRun ana = RunBinary(work.path(), PlayScript(), 4660, data.path(), history + "Ana");
  const BinaryRun bo = RunBinary(work.path(), PlayScript(), 4660, data.path(), history + "Bo");
  const BinaryRun classic = RunBinary(work.path(), PlayScript(), 4660, data.path());
  ASSERT_EQ(ana.status, 0) << ana.errors;
  ASSERT_EQ(bo.status, 0) << bo.errors;
  const std::vector<TraceLine> a = ParseTrace(ana.trace), b = ParseTrace(bo.trace),
                               c = ParseTrace(classic.trace);
  const int problems = static_cast<int>(EventsNamed(a, "problem").size());
  ASSERT_GT(problems, 20);
  // The 7s are a tenth of the facts; missed, they fill most of the wave's due slots.
  EXPECT_GT(CountTable(a, 7), problems / 3) << Describe(EventsNamed(a, "problem"));
  EXPECT_LT(CountTable(b, 7), problems / 5);
  EXPECT_LT(CountTable(c, 7), problems / 5);
  EXPECT_EQ(EventsNamed(a, "startup").at(0).Str("mode"), "adaptive");
  EXPECT_FALSE(EventsNamed(c, "startup").at(0).Has("mode"));
  // The same draws in the same order: the first wanted lane (drawn after the three problems) is
  // the classic game's; after it the shots' outcomes differ, and with them the draws.
  EXPECT_EQ(EventsNamed(a, "wanted").at(0).Int("lane"), EventsNamed(c, "wanted").at(0).Int("lane"));
}

// Adaptive practice finds the child's games however the name is written now and was then.
TEST(AdaptivePlay, FindsThePlayersGamesUnderEveryWayOfWritingTheName) {
  SyntheticData data;
  const struct {
    const char* saved;
    const char* asked;
  } cases[] = {{"Ana", " ANA "}, {"Zo\u00EB", "ZOE\u0308"}, {"Stra\u00DFe", "STRASSE"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    TempDir work;
    const std::filesystem::path db = work.path() / "history.sqlite";
    WriteRecord(db, c.saved, 7);
    const BinaryRun run =
        RunBinary(work.path(), PlayScript(), 4660, data.path(),
                  "--history '" + db.string() + "' --adaptive --player '" + c.asked + "'");
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors.find("no games of"), std::string::npos) << run.errors;
    const std::vector<TraceLine> events = ParseTrace(run.trace);
    EXPECT_GT(CountTable(events, 7), static_cast<int>(EventsNamed(events, "problem").size()) / 3);
  }
}

// Plays `games` one-minute games of the 6, 7 and 8 tables at skill 1 in process, and saves them
// into the record as player's. The player fires at once at every wanted ship but those of the
// table `weak`: while one of those is asked, the first shot goes at another ship (the fact is
// taken for another), and only a later look finds it.
void PlayIntoRecord(const std::filesystem::path& data, const std::filesystem::path& db,
                    const std::string& player, int weak, int games) {
  GameRun run(data, TicksForSeed(300));
  StartingValues start;
  start.settings.runTimeMinutes = 1;
  start.settings.skillLevel = 1;
  start.practice = {(1 << 6) | (1 << 7) | (1 << 8), PracticeOps::Multiply};
  run.SetStartingValues(start);
  auto watch = std::make_shared<PlayWatch>();
  auto played = std::make_shared<int>(0);
  auto missedOnce = std::make_shared<bool>(false);
  run.OnEvery([=](GameRun& r, const TraceLine& e) {
    watch->Observe(e);
    if (e.ev == "game") ++*played;
    if (e.ev == "wanted") *missedOnce = false;
    if (e.ev == "score" && *played < games) r.KeyAt(e.t + 1001, "space");
    if (e.ev != "head" || watch->head == 0) return;
    bool weakAsked = false;
    for (int lane = 1; lane <= 3; ++lane) {
      const PlayWatch::Lane& l = watch->lanes[static_cast<std::size_t>(lane)];
      weakAsked = weakAsked || (l.answer == watch->wanted && l.second == weak);
    }
    if (watch->FacedIsWanted() && (!weakAsked || *missedOnce)) {
      r.Key("i");
    } else if (!watch->FacedIsWanted() && weakAsked && !*missedOnce) {
      r.Key("i");
      *missedOnce = true;
    }
  });
  run.KeyAt(800, "a");
  run.Run();
  GameRecorder recorder([] { return WallTimeNow(); });
  std::size_t from = 0;
  const std::string& text = run.traceText();
  while (from < text.size()) {
    std::size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    if (std::optional<TraceRecord> ev =
            ParseTraceLine(std::string_view(text).substr(from, end - from))) {
      recorder.Feed(*ev);
    }
    from = end + 1;
  }
  recorder.EndOfProgram();
  std::string notice;
  Result<HistoryStore> store = HistoryStore::Open(db.string(), &notice);
  ASSERT_TRUE(store) << store.error();
  const std::vector<GameRecord> finished = recorder.TakeFinished();
  ASSERT_EQ(static_cast<int>(finished.size()), games);
  for (const GameRecord& g : finished) ASSERT_TRUE(Succeeded(store->SaveGame(player, g)));
}

TEST(AdaptivePlay, AfterGamesInWhichAnaMissedTheSevensTheyComeBackMoreOften) {
  SyntheticData data;
  TempDir work;
  const std::filesystem::path db = work.path() / "history.sqlite";
  PlayIntoRecord(data.path(), db, "Ana", 7, 3);
  PlayIntoRecord(data.path(), db, "Bo", -1, 3);
  // Bo knows them all; Ana took each 7 for another fact before she found it.
  const std::string history =
      "--tables 6,7,8 --ops multiply --history '" + db.string() + "' --adaptive --player ";
  const BinaryRun ana = RunBinary(work.path(), PlayScript(), 4660, data.path(), history + "Ana");
  const BinaryRun bo = RunBinary(work.path(), PlayScript(), 4660, data.path(), history + "Bo");
  ASSERT_EQ(ana.status, 0) << ana.errors;
  ASSERT_EQ(bo.status, 0) << bo.errors;
  const std::vector<TraceLine> a = ParseTrace(ana.trace), b = ParseTrace(bo.trace);
  const int sevensAna = CountTable(a, 7), sevensBo = CountTable(b, 7);
  const int problems = static_cast<int>(EventsNamed(a, "problem").size());
  // The 7s are a third of the facts: Bo gets about that share, Ana clearly more.
  EXPECT_GT(4 * sevensAna, 5 * sevensBo) << "Ana " << sevensAna << ", Bo " << sevensBo;
  EXPECT_GT(5 * sevensAna, 2 * problems) << "Ana " << sevensAna << " of " << problems;
}

// The problems of a trace as "# adaptive" lines.
std::string AdaptiveLines(const std::vector<TraceLine>& events) {
  std::string lines;
  for (const TraceLine& p : EventsNamed(events, "problem")) {
    lines += "# adaptive " + std::to_string(p.Int("first")) + (p.Str("op") == "x" ? "x" : "%") +
             std::to_string(p.Int("second")) + "\n";
  }
  return lines;
}

// Every game of the record as a device's file of the class record folder (a page's export).
void ExportInto(const std::filesystem::path& db, const std::filesystem::path& file,
                const std::string& device) {
  Result<HistoryStore> store = HistoryStore::OpenToRead(db.string());
  ASSERT_TRUE(store) << store.error();
  Result<std::vector<StoredGame>> games = store->LoadGames("Ben", "");
  ASSERT_TRUE(games) << games.error();
  std::ofstream(file) << RecordLinesText(*games, device, DaysAgo(0));
}

int FilesIn(const std::filesystem::path& folder) {
  int n = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    n += entry.is_regular_file();
  return n;
}

// Ben's games on a tablet and on a computer, joined through the class record folder: the next
// adaptive game on either is dealt from both. Each device writes only its own file there.
TEST(AdaptivePlay, TheClassRecordFolderJoinsAChildsGamesOnEveryDevice) {
  SyntheticData data;
  TempDir work;
  const std::filesystem::path folder = work.path() / "class records";
  std::filesystem::create_directory(folder);
  // The tablet: six days of games, the eights missed on each.
  WriteRecord(work.path() / "tablet.sqlite", "Ben", 8);
  ExportInto(work.path() / "tablet.sqlite", folder / "gorbel-qex-record-tablet.jsonl", "tablet");
  for (const char* name : {"computer", "tablet"}) {
    std::ofstream(work.path() / (std::string(name) + ".conf"))
        << "records = " << folder.string() << "\ndevice = " << name << "\n";
  }
  const auto Play = [&](const std::string& db, const std::string& device) {
    std::filesystem::path copy = work.path() / (db + "-" + device + ".sqlite");
    if (std::filesystem::exists(work.path() / (db + ".sqlite"))) {
      std::filesystem::copy_file(work.path() / (db + ".sqlite"), copy);
    }
    const BinaryRun run = RunBinary(
        work.path(), PlayScript(), 4660, data.path(),
        "--adaptive --player Ben --history '" + copy.string() + "'" +
            (device.empty()
                 ? ""
                 : " --settings-file '" + (work.path() / (device + ".conf")).string() + "'"));
    EXPECT_EQ(run.status, 0) << run.errors;
    return ParseTrace(run.trace);
  };
  // On the computer, which has no game of Ben's: alone, as for a new player; with the folder,
  // the eights come back.
  const std::vector<TraceLine> alone = Play("computer", "");
  EXPECT_EQ(FilesIn(folder), 1) << "a run without the folder wrote into it";
  const std::vector<TraceLine> joined = Play("computer", "computer");
  EXPECT_NE(AdaptiveLines(joined), AdaptiveLines(alone));
  EXPECT_GT(CountTable(joined, 8), CountTable(alone, 8));
  // The computer wrote its own file, a plain export of its games, and left the tablet's alone.
  ASSERT_TRUE(std::filesystem::exists(folder / "gorbel-qex-record-computer.jsonl"));
  const Result<RecordLines> computer =
      RecordLinesFromText(ReadFile(folder / "gorbel-qex-record-computer.jsonl"));
  ASSERT_TRUE(computer) << computer.error();
  EXPECT_EQ(computer->device, "computer");
  Result<HistoryStore> computerDb =
      HistoryStore::OpenToRead((work.path() / "computer-computer.sqlite").string());
  ASSERT_TRUE(computerDb) << computerDb.error();
  EXPECT_EQ(computer->games.size(), computerDb->LoadGames("Ben", "")->size());
  EXPECT_GE(computer->games.size(), 2u);
  const Result<RecordLines> tablet =
      RecordLinesFromText(ReadFile(folder / "gorbel-qex-record-tablet.jsonl"));
  ASSERT_TRUE(tablet) << tablet.error();
  EXPECT_EQ(tablet->games.size(), 6u);
  EXPECT_EQ(FilesIn(folder), 2);
  // On the tablet, the computer's games change the next deal too (its own six, found again
  // in its file in the folder, counted once).
  const std::vector<TraceLine> tabletAlone = Play("tablet", "");
  const std::vector<TraceLine> tabletJoined = Play("tablet", "tablet");
  EXPECT_NE(AdaptiveLines(tabletJoined), AdaptiveLines(tabletAlone));
}

TEST(AdaptivePlay, ARecordingsProblemsReplayExactlyWithoutTheRecord) {
  SyntheticData data;
  TempDir work;
  const std::filesystem::path db = work.path() / "history.sqlite";
  WriteRecord(db, "Ana", 8);
  const BinaryRun played = RunBinary(work.path(), PlayScript(), 1234, data.path(),
                                     "--adaptive --player Ana --history '" + db.string() + "'");
  ASSERT_EQ(played.status, 0) << played.errors;
  const std::string lines = AdaptiveLines(ParseTrace(played.trace));
  const BinaryRun replayed =
      RunBinary(work.path(), PlayScript(lines + "# settings adaptive=y\n"), 1234, data.path());
  ASSERT_EQ(replayed.status, 0) << replayed.errors;
  EXPECT_EQ(replayed.trace, played.trace);
  EXPECT_EQ(replayed.errors, "");
}

TEST(AdaptivePlay, AnUnreadableRecordPlaysAsForANewPlayerAndSaysSoOnce) {
  SyntheticData data;
  TempDir work;
  const std::filesystem::path db = work.path() / "history.sqlite";
  {
    std::ofstream out(db, std::ios::binary);
    out << std::string(5000, '\x5A');
  }
  // With the record named, the game played cannot be saved in it: status 1, the game played
  // all the same.
  const struct {
    std::string args;
    int status;
  } runs[] = {{"--adaptive --history '" + db.string() + "' --player Ana", 1}, {"--adaptive", 0}};
  for (const auto& [args, status] : runs) {
    const BinaryRun r = RunBinary(work.path(), PlayScript(), 99, data.path(), args);
    EXPECT_EQ(r.status, status) << r.errors;
    std::size_t said = 0;
    for (std::size_t at = r.errors.find("playing as for a new player"); at != std::string::npos;
         at = r.errors.find("playing as for a new player", at + 1)) {
      ++said;
    }
    EXPECT_EQ(said, 1u) << r.errors;
    EXPECT_GT(EventsNamed(ParseTrace(r.trace), "problem").size(), 10u);
  }
}

TEST(AdaptivePlay, ChosenOnTheCommandLineOrInASettingsFileNeverByDefault) {
  SyntheticData data;
  TempDir work;
  {
    std::ofstream out(work.path() / "class.conf");
    out << "# adaptive practice for the class\nadaptive = yes\ntables = 7\n";
  }
  struct Run {
    std::string args;
    int status;
    bool adaptive;
  };
  for (const Run& run :
       {Run{"", 0, false}, Run{"--adaptive", 0, true}, Run{"--settings-file class.conf", 0, true},
        Run{"--classic --adaptive", 2, false}}) {
    const BinaryRun r = RunBinary(work.path(), "800 key a\n5000 end\n", 5, data.path(), run.args);
    EXPECT_EQ(r.status, run.status) << run.args << ": " << r.errors;
    if (r.status != 0) continue;
    const std::vector<TraceLine> events = ParseTrace(r.trace);
    EXPECT_EQ(EventsNamed(events, "startup").at(0).Has("mode"), run.adaptive) << run.args;
  }
  // The settings line of a recording names it, and reads back.
  StartingValues start;
  start.adaptive = true;
  EXPECT_EQ(SettingsLine(start),
            "skill=7 range=9 minutes=2 joystick=n tables=all ops=both adaptive=y");
  SettingsLayer layer;
  EXPECT_EQ(SetSettingsFromLine(layer, SettingsLine(start)), "");
  StartingValues back;
  Overlay(back, layer);
  EXPECT_TRUE(back.adaptive);
  EXPECT_TRUE(IsOriginal(StartingValues{}));
  EXPECT_FALSE(IsOriginal(start));
}

struct BadLine {
  const char* line;
  const char* says;
};

class AdaptiveScriptLineTest : public ::testing::TestWithParam<BadLine> {};

TEST_P(AdaptiveScriptLineTest, ADamagedAdaptiveLineIsRefusedWithItsLine) {
  SyntheticData data;
  TempDir work;
  const BinaryRun r =
      RunBinary(work.path(), std::string("# adaptive 7x8\n") + GetParam().line + "\n800 key a\n", 0,
                data.path(), "--adaptive");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.errors.find("script.txt:2: "), std::string::npos) << r.errors;
  EXPECT_NE(r.errors.find(GetParam().says), std::string::npos) << r.errors;
  EXPECT_EQ(r.trace, "");
}

INSTANTIATE_TEST_SUITE_P(Refused, AdaptiveScriptLineTest,
                         ::testing::Values(BadLine{"# adaptive", "no problem"},
                                           BadLine{"# adaptive 7x8 57%7", "'57%7'"},
                                           BadLine{"# adaptive 7*8", "'7*8'"},
                                           BadLine{"# adaptive 12x3", "'12x3'"}));

// Another program holding the record a moment (as a save does) is waited for, as the saves
// wait: the player's games are read, not "as for a new player".
TEST(AdaptivePlay, TheReadOfTheRecordWaitsForAnotherProgramHoldingIt) {
  TempDir work;
  const std::filesystem::path db = work.path() / "history.sqlite";
  WriteRecord(db, "Ana", 7);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr,
                         nullptr),
            SQLITE_OK);
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
  });
  const Result<std::vector<GameRecord>> games = adaptive::LoadPlayerGames(db.string(), "Ana");
  release.join();
  ASSERT_TRUE(games) << games.error();
  EXPECT_FALSE(games->empty());
}

// A pipe where the record should be is refused at once, never waited on: the game is played as
// for a new player, and its status says it was not saved.
TEST(AdaptivePlay, APipeWhereTheRecordShouldBeIsNotWaitedOn) {
  SyntheticData data;
  TempDir work;
  const std::filesystem::path pipe = work.path() / "history.sqlite";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const BinaryRun r = RunBinary(work.path(), PlayScript(), 99, data.path(),
                                "--adaptive --player Ana --history '" + pipe.string() + "'");
  EXPECT_EQ(r.status, 1) << r.errors;
  EXPECT_NE(r.errors.find("cannot read the practice record (it is not a regular file); playing "
                          "as for a new player"),
            std::string::npos)
      << r.errors;
  EXPECT_GT(EventsNamed(ParseTrace(r.trace), "problem").size(), 10u);
}

// The first adaptive game of a new player, with no record yet, is no error: a plain note.
TEST(AdaptivePlay, TheFirstGameWithNoRecordYetIsNoError) {
  SyntheticData data;
  TempDir work;
  const std::filesystem::path db = work.path() / "history.sqlite";
  const BinaryRun r = RunBinary(work.path(), PlayScript(), 99, data.path(),
                                "--adaptive --player Ana --history '" + db.string() + "'");
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(r.errors.find("cannot"), std::string::npos) << r.errors;
  EXPECT_NE(r.errors.find("no games of Ana in the practice record yet"), std::string::npos)
      << r.errors;
}

// "# adaptive" lines the recording's own settings could never have dealt, or in a recording
// that is not of adaptive practice: refused with the line named, nothing played.
TEST(AdaptivePlay, AdaptiveLinesOutsideTheRecordingsSettingsAreRefusedWithTheirLine) {
  SyntheticData data;
  TempDir work;
  const struct {
    const char* script;
    const char* says;
  } cases[] = {
      {"# settings range=3 tables=2 adaptive=y\n# adaptive 2x2 3x2\n# adaptive 9x9\n",
       "script.txt:3: the adaptive problem '9x9' is one the script's settings"},
      {"# settings range=3 tables=2 adaptive=y\n# adaptive 4%2\n# adaptive 18%9\n",
       "script.txt:3: the adaptive problem '18%9'"},
      {"# settings ops=multiply adaptive=y\n# adaptive 56%7\n", "script.txt:2: "},
      {"# adaptive 7x8\n# settings range=6\n",
       "script.txt:1: \"# adaptive\" lines in a script "
       "whose \"# settings\" line does not say adaptive=y"},
  };
  for (const auto& c : cases) {
    const BinaryRun r =
        RunBinary(work.path(), std::string(c.script) + "800 key a\n", 0, data.path(), "");
    EXPECT_EQ(r.status, 2) << c.script;
    EXPECT_NE(r.errors.find(c.says), std::string::npos) << r.errors;
    EXPECT_EQ(r.trace, "") << c.script;
  }
}

}  // namespace
}  // namespace gq::testing
