// The program with starting values: a practice run plays with them and its "# settings" line
// replays it exactly, the menu shows them, a headless run reads and writes no settings unless
// asked, the menu's choices are the next run's starting values (and survive a kill during the
// save), --classic ignores every setting, and refusals stop the program with status 2.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>

#include "game_fixture.h"
#include "settings/settings_file.h"

extern char** environ;

namespace gq::testing {
namespace {

const std::filesystem::path kDataDir = GORBEL_DATA_DIR;

struct ProgramRun {
  int status = -1;
  std::string trace, errors;
};

// Runs the program in work with a home and XDG folders of its own (work/home, work/config,
// work/system), so that no settings file of the machine or of the user counts.
ProgramRun Gorbel(const std::filesystem::path& work, const std::string& args,
                  std::string_view script = "", const std::string& env = "") {
  if (!script.empty()) std::ofstream(work / "script.txt", std::ios::binary) << script;
  const std::string w = work.string();
  const std::string command = "cd '" + w + "' && HOME='" + w + "/home' XDG_CONFIG_HOME='" + w +
                              "/config' XDG_CONFIG_DIRS='" + w + "/system' " + env +
                              " timeout 60 '" GORBEL_BINARY "' --data '" + kDataDir.string() +
                              "' " + args + " > stdout.txt 2> stderr.txt";
  std::filesystem::remove(work / "trace.jsonl");
  ProgramRun r;
  const int raw = std::system(command.c_str());
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.trace = ReadFile(work / "trace.jsonl");
  r.errors = ReadFile(work / "stderr.txt");
  return r;
}

const char* const kPractice = "--skill 3 --range 6 --minutes 1 --tables 2,5 --ops multiply";

// A one-minute game: started at once, ended by its time (the ships take the buildings or not).
const char* const kPlay = "800 key a\n30000 key i\n45000 key w\n70000 end\n";

TEST(PracticeRunTest, PlaysWithTheValuesAndItsSettingsLineReplaysIt) {
  TempDir work;
  const ProgramRun live = Gorbel(
      work.path(),
      std::string("--headless --script script.txt --trace trace.jsonl --ticks 4660 ") + kPractice,
      kPlay);
  ASSERT_EQ(live.status, 0) << live.errors;
  const std::vector<TraceLine> events = ParseTrace(live.trace);
  const TraceLine startup = EventsNamed(events, "startup").at(0);
  EXPECT_EQ(startup.Int("skill"), 3);
  EXPECT_EQ(startup.Int("range"), 6);
  EXPECT_EQ(startup.Int("minutes"), 1);
  EXPECT_FALSE(startup.Bool("joystick"));
  EXPECT_EQ(startup.Str("tables"), "2,5");
  EXPECT_EQ(startup.Str("ops"), "multiply");
  EXPECT_EQ(EventsNamed(events, "game").at(0).Int("endMinute"), 1);
  const std::vector<TraceLine> problems = EventsNamed(events, "problem");
  ASSERT_GE(problems.size(), 6u) << Describe(events);
  for (const TraceLine& p : problems) {
    EXPECT_EQ(p.Str("op"), "x");
    EXPECT_TRUE(p.Int("second") == 2 || p.Int("second") == 5) << p.Int("second");
    EXPECT_GE(p.Int("first"), 0);
    EXPECT_LE(p.Int("first"), 6);
  }

  // The script as a recording of the run writes it: the settings come from its head line.
  const ProgramRun replay =
      Gorbel(work.path(), "--headless --script script.txt --trace trace.jsonl",
             std::string("# ticks 4660\n# settings skill=3 range=6 minutes=1 joystick=n "
                         "tables=2,5 ops=multiply\n") +
                 kPlay);
  ASSERT_EQ(replay.status, 0) << replay.errors;
  EXPECT_EQ(replay.trace, live.trace);
}

TEST(PracticeRunTest, CommandLineComesOverTheScriptsSettingsLine) {
  TempDir work;
  const ProgramRun r =
      Gorbel(work.path(), "--headless --script script.txt --trace trace.jsonl --skill 5",
             "# settings skill=3 range=6\n800 end\n");
  ASSERT_EQ(r.status, 0) << r.errors;
  const TraceLine startup = EventsNamed(ParseTrace(r.trace), "startup").at(0);
  EXPECT_EQ(startup.Int("skill"), 5);
  EXPECT_EQ(startup.Int("range"), 6);
}

TEST(PracticeRunTest, MenuShowsTheStartingValues) {
  SyntheticData data;
  GameRun run(data.path());
  StartingValues start;
  start.settings = {3, 6, 1, true};
  run.SetStartingValues(start);
  std::vector<Screen> menus;
  bool inMenu = false;
  run.On("screen", [&](GameRun&, const TraceLine& e) { inMenu = e.Str("name") == "menu"; });
  run.OnInputWait([&](GameRun& r) {
    if (inMenu && menus.empty()) menus.push_back(r.screen());
  });
  run.KeyAt(790, "ctrl-p");
  run.SetTimeLimit(900);
  run.Run();
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(TextAt(menus[0], 8, 6, 28), "1.  SKILL LEVEL 1..9       3");
  EXPECT_EQ(TextAt(menus[0], 10, 6, 28), "2.  PROBLEM RANGE 3,6,9    6");
  EXPECT_EQ(TextAt(menus[0], 12, 6, 28), "3.  RUN TIME (MIN) 1..5    1");
  EXPECT_EQ(TextAt(menus[0], 14, 6, 28), "4.  JOYSTICK CONTROL       Y");
}

// Ctrl-P, then option and value pairs ("15" sets skill 5), then 5, 10 ms apart from 800 ms.
std::string MenuScript(std::string_view optionValues, double endMs = 2000) {
  std::string s = "800 key ctrl-p\n";
  double t = 800;
  for (char c : optionValues) s += std::to_string(static_cast<int>(t += 10)) + " key " + c + "\n";
  s += std::to_string(static_cast<int>(t += 10)) + " key 5\n";
  return s + std::to_string(static_cast<int>(endMs)) + " end\n";
}

bool NothingIn(const std::filesystem::path& work) {
  for (const char* folder : {"home", "config", "system"}) {
    if (std::filesystem::exists(work / folder)) return false;
  }
  return true;
}

TEST(RememberedSettingsTest, HeadlessReadsAndWritesNoSettingsUnlessAsked) {
  TempDir work;
  const std::filesystem::path user = work.path() / "config/gorbel-qex/settings.conf";
  // A user's file is there, but a headless run does not read it...
  const ProgramRun r =
      Gorbel(work.path(), "--headless --script script.txt --trace trace.jsonl", MenuScript("15"));
  ASSERT_EQ(r.status, 0) << r.errors;
  EXPECT_TRUE(NothingIn(work.path())) << "a headless run wrote a settings file";
  std::filesystem::create_directories(user.parent_path());
  std::ofstream(user) << "skill = 3\n";
  const ProgramRun again =
      Gorbel(work.path(), "--headless --script script.txt --trace trace.jsonl", MenuScript("16"));
  EXPECT_EQ(EventsNamed(ParseTrace(again.trace), "startup").at(0).Int("skill"), 7);
  EXPECT_EQ(ReadFile(user), "skill = 3\n");
}

TEST(RememberedSettingsTest, MenuChoicesAreTheNextRunsStartingValues) {
  TempDir work;
  const std::string args =
      "--headless --script script.txt --trace trace.jsonl --settings-file s.conf";
  std::ofstream(work.path() / "s.conf") << "# class 2\ntables = 2,5\nskill = 3  # slow\n";
  const ProgramRun first = Gorbel(work.path(), args, MenuScript("1526344y"));
  ASSERT_EQ(first.status, 0) << first.errors;
  EXPECT_EQ(EventsNamed(ParseTrace(first.trace), "startup").at(0).Int("skill"), 3);
  EXPECT_EQ(ReadFile(work.path() / "s.conf"),
            "# class 2\ntables = 2,5\nskill = 5  # slow\nrange = 6\nminutes = 4\njoystick = y\n");

  const ProgramRun second = Gorbel(work.path(), args, "800 end\n");
  const TraceLine startup = EventsNamed(ParseTrace(second.trace), "startup").at(0);
  EXPECT_EQ(startup.Int("skill"), 5);
  EXPECT_EQ(startup.Int("range"), 6);
  EXPECT_EQ(startup.Int("minutes"), 4);
  EXPECT_TRUE(startup.Bool("joystick"));
  EXPECT_EQ(startup.Str("tables"), "2,5");

  // --classic: the original's values whatever the script says, and nothing saved.
  const ProgramRun classic =
      Gorbel(work.path(), "--headless --script script.txt --trace trace.jsonl --classic",
             "# settings skill=2\n" + MenuScript("19"));
  ASSERT_EQ(classic.status, 0) << classic.errors;
  EXPECT_EQ(EventsNamed(ParseTrace(classic.trace), "startup").at(0).Int("skill"), 7);
  EXPECT_EQ(ReadFile(work.path() / "s.conf"),
            "# class 2\ntables = 2,5\nskill = 5  # slow\nrange = 6\nminutes = 4\njoystick = y\n");
}

TEST(RememberedSettingsTest, RefusedLinesAreReportedAndTheRestApplies) {
  TempDir work;
  std::ofstream(work.path() / "s.conf") << "skill = 3\nrange = 7\nminutes = 1\n";
  const ProgramRun r = Gorbel(
      work.path(), "--headless --script script.txt --trace trace.jsonl --settings-file s.conf",
      "800 end\n");
  ASSERT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(r.errors, "gorbel: " + (work.path() / "s.conf").string() +
                          ":2: bad value '7' for range; accepted: 3, 6 or 9 (line left out)\n");
  const TraceLine startup = EventsNamed(ParseTrace(r.trace), "startup").at(0);
  EXPECT_EQ(startup.Int("skill"), 3);
  EXPECT_EQ(startup.Int("range"), 9);
  EXPECT_EQ(startup.Int("minutes"), 1);
}

TEST(RememberedSettingsTest, AFailedSaveIsSaidAndTheGameGoesOn) {
  TempDir work;
  std::ofstream(work.path() / "file") << "x";
  const ProgramRun r = Gorbel(
      work.path(), "--headless --script script.txt --trace trace.jsonl --settings-file file/s.conf",
      MenuScript("15"));
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.errors.find("gorbel: cannot save the setting skill: "), std::string::npos)
      << r.errors;
  EXPECT_EQ(EventsNamed(ParseTrace(r.trace), "setting").size(), 1u);
}

// A pipe in place of a settings file is refused at once, before the window, headless too.
TEST(RememberedSettingsTest, APipeInPlaceOfASettingsFileIsRefusedNotWaitedOn) {
  TempDir work;
  const std::filesystem::path user = work.path() / "config/gorbel-qex/settings.conf";
  std::filesystem::create_directories(user.parent_path());
  ASSERT_EQ(mkfifo(user.c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((work.path() / "s.conf").c_str(), 0600), 0);
  const ProgramRun headless = Gorbel(
      work.path(), "--headless --script script.txt --trace trace.jsonl --settings-file s.conf",
      MenuScript("15"));
  EXPECT_EQ(headless.status, 0) << headless.errors;
  EXPECT_NE(headless.errors.find("s.conf: not a regular file (a pipe or a device)"),
            std::string::npos)
      << headless.errors;
  // The window's run reads the user's file before it opens the window (none here).
  const ProgramRun window =
      Gorbel(work.path(), "--no-history", "", "env -u DISPLAY -u WAYLAND_DISPLAY");
  EXPECT_NE(window.errors.find(user.string() + ": not a regular file (a pipe or a device)"),
            std::string::npos)
      << window.errors;
}

TEST(RememberedSettingsTest, ASaveKilledHalfwayLeavesTheOldOrTheNewFile) {
  TempDir work;
  // Thousands of choices, each saved at once: a kill at any moment is likely to hit a save.
  std::string script = "800 key ctrl-p\n";
  for (int i = 0; i < 4000; ++i) {
    script += std::to_string(801 + i) + ".1 key 1\n" + std::to_string(801 + i) + ".2 key " +
              std::to_string(1 + i % 9) + "\n";
  }
  script += "9000 end\n";
  std::ofstream(work.path() / "script.txt") << script;
  const std::string file = (work.path() / "s.conf").string();
  const std::string scriptPath = (work.path() / "script.txt").string();
  const std::string data = kDataDir.string();
  std::mt19937 random(16);
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const char* argv[] = {GORBEL_BINARY,      "--headless",      "--script",
                          scriptPath.c_str(), "--settings-file", file.c_str(),
                          "--data",           data.c_str(),      nullptr};
    std::filesystem::remove(file);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, GORBEL_BINARY, nullptr, nullptr, const_cast<char**>(argv), environ),
              0);
    // Once the saves have begun, a kill at a random moment among them.
    for (int i = 0; i < 2000 && !std::filesystem::exists(file); ++i) usleep(10'000);
    usleep(std::uniform_int_distribution<int>(0, 60'000)(random));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended before the kill";
    const std::string text = ReadFile(file);
    std::vector<std::string> refusals;
    const SettingsLayer layer = ParseSettingsText(text, "s.conf", refusals);
    EXPECT_TRUE(refusals.empty()) << refusals[0];
    ASSERT_TRUE(layer.skill.has_value()) << text;
    EXPECT_EQ(text,
              std::string(kSettingsFileHead) + "skill = " + std::to_string(*layer.skill) + "\n");
  }
}

// The class's roster lets no new player in: --player must name someone on it.
TEST(RememberedSettingsTest, APlayerOffTheRosterIsRefusedWhenNoNewPlayerMayPlay) {
  TempDir work;
  std::ofstream(work.path() / "s.conf") << "players = Ana, Ben\nnew_players = no\n";
  const std::string run = "--headless --script script.txt --trace trace.jsonl --settings-file s.conf";
  const ProgramRun refused = Gorbel(work.path(), run + " --player Zed", "800 end\n");
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.errors,
            "gorbel: Zed is not on the class's roster (Ana, Ben), and the class's settings let no "
            "other name play (new_players = no)\n");
  EXPECT_EQ(refused.trace, "");
  const ProgramRun taken = Gorbel(work.path(), run + " --player ben", "800 end\n");
  EXPECT_EQ(taken.status, 0) << taken.errors;
}

struct Refusal {
  const char* args;
  const char* message;
};

class CommandLineRefusalTest : public ::testing::TestWithParam<Refusal> {};

TEST_P(CommandLineRefusalTest, EndsWithStatusTwoAndTheMessage) {
  TempDir work;
  const ProgramRun r = Gorbel(work.path(), GetParam().args);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.errors, std::string("gorbel: ") + GetParam().message + " (try --help)\n");
  EXPECT_TRUE(NothingIn(work.path()));
}

INSTANTIATE_TEST_SUITE_P(
    Options, CommandLineRefusalTest,
    ::testing::Values(Refusal{"--skill 12", "bad value '12' for --skill; accepted: 1 to 9"},
                      Refusal{"--headless --script s --tables 0",
                              "bad value '0' for --tables; accepted: tables 1 to 9 separated by "
                              "commas, such as 2,5, or all"},
                      Refusal{"--classic --ops divide",
                              "--classic starts with the original's values; leave out --ops"}));

}  // namespace
}  // namespace gq::testing
