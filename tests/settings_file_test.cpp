// Settings files and where they are found: refused lines named by file and line while the rest
// still applies, the menu's choices written into the user's file with its other lines kept, and
// the order system file < user file < command line (headless runs read none unless asked).
#include "settings/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>

#include "game_fixture.h"
#include "settings/starting_settings.h"

namespace gq::testing {
namespace {

// Missing parent folders are made first, and an existing file is replaced. Binary mode keeps \r\n
// and other bytes as given. The stream is a temporary, so the file is flushed and closed before
// the function returns and can be read at once.
void WriteText(const std::filesystem::path& path, std::string_view text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A layer holds only what was set, so it is laid over the default values first. Whatever the layer
// lacks therefore shows up as its default in the line.
std::string LineOf(const SettingsLayer& layer) {
  StartingValues start;
  Overlay(start, layer);
  return SettingsLine(start);
}

// The text mixes a byte order mark, both kinds of line end, a name in capitals, a trailing comment
// and a setting without spaces, and all of these must be accepted. Only four lines are refused.
TEST(SettingsFileTest, RefusedLinesAreNamedAndTheRestApplies) {
  const std::string text =
      "\xEF\xBB\xBF# for class 2\r\n"
      "skill = 12\r\n"
      "Skill = 3   # slow\n"
      "\n"
      "range: 6\n"
      "tables=2,5\n"
      "colour = red\n"
      "minutes = 1\n"
      "minutes = 9\n";
  std::vector<std::string> refusals;
  const SettingsLayer layer = ParseSettingsText(text, "class.conf", refusals);
  // skill is 3 because the 12 before it was refused. range is the default 9, since "range: 6" has
  // no equals sign. The refused second minutes line leaves the earlier 1 standing.
  EXPECT_EQ(LineOf(layer), "skill=3 range=9 minutes=1 joystick=n tables=2,5 ops=both");
  EXPECT_EQ(refusals,
            (std::vector<std::string>{
                "class.conf:2: bad value '12' for skill; accepted: 1 to 9 (line left out)",
                "class.conf:5: 'range: 6' is not a setting; write name = value (line left out)",
                "class.conf:7: unknown setting 'colour'; the settings are skill, range, minutes, "
                "joystick, tables, ops, adaptive, players, new_players, ask_each_game, records, "
                "device, lock and language (line left out)",
                "class.conf:9: bad value '9' for minutes; accepted: 1 to 5 (line left out)"}));
}

TEST(SettingsFileTest, MissingFileIsNoRefusalUnreadableOnesAre) {
  TempDir dir;
  std::vector<std::string> refusals;
  // A file that is not there gives an empty layer, which reads the same as the defaults.
  EXPECT_EQ(LineOf(ReadSettingsFile((dir.path() / "none.conf").string(), refusals)),
            SettingsLine(StartingValues{}));
  EXPECT_TRUE(refusals.empty());

  std::filesystem::create_directory(dir.path() / "folder.conf");
  ReadSettingsFile((dir.path() / "folder.conf").string(), refusals);
  const std::string big = (dir.path() / "big.conf").string();
  // The good skill line comes first and the filler takes the file past 64 KiB. That skill stays
  // unset shows that the file is refused as a whole, not read up to the limit.
  WriteText(big, "skill = 3\n" + std::string(70 * 1024, '#'));
  EXPECT_FALSE(ReadSettingsFile(big, refusals).skill.has_value());
  // Refusals are added to the vector, so the folder's is still there before this one. The
  // assertion also guards the indexing below.
  ASSERT_EQ(refusals.size(), 2u);
  EXPECT_EQ(refusals[0], (dir.path() / "folder.conf").string() + ": a folder, not a settings file");
  EXPECT_EQ(refusals[1], big + ": too large for a settings file (more than 64 KiB); not read");

  // A pipe, a device and a link loop are refused at once, never waited on.
  const std::string fifo = (dir.path() / "fifo.conf").string();
  // Opening a pipe for reading normally waits until someone opens it for writing, so a plain open
  // would hang the test here. /dev/zero in the list below would never come to an end.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string loop = (dir.path() / "loop.conf").string();
  // The link points to itself, so following it can never reach a file.
  std::filesystem::create_symlink(loop, loop);
  refusals.clear();
  for (const std::string& path : {fifo, std::string("/dev/zero"), loop}) {
    EXPECT_FALSE(ReadSettingsFile(path, refusals).skill.has_value());
    // Saving must turn down the same three paths that reading does.
    EXPECT_NE(SaveSetting(path, "skill", "5").error(), "") << path;
  }
  EXPECT_EQ(refusals, (std::vector<std::string>{
                          fifo + ": not a regular file (a pipe or a device), not a settings file; "
                                 "not read",
                          "/dev/zero: not a regular file (a pipe or a device), not a settings "
                          "file; not read",
                          loop + ": a link that leads round in a loop, not a settings file"}));
  // The refused save must also leave the link itself in place, not put a new file where it was.
  EXPECT_TRUE(std::filesystem::is_symlink(loop));
}

TEST(SettingsFileTest, MessagesQuoteFilesWithoutControlCharactersAndCutLongLines) {
  std::vector<std::string> refusals;
  // The literal is split before the 9 because a hex escape takes in every hex digit that follows
  // it. The second line, 60000 letters without an equals sign, is there for the cutting.
  ParseSettingsText(
      "skill = \x1b]0;owned\x07\xe2\x80\xae"
      "9\n" +
          std::string(60000, 'x') + "\n",
      "f", refusals);
  ASSERT_EQ(refusals.size(), 2u);
  // Each control character becomes one '?', and so does the three-byte UTF-8 character before the
  // 9, which is why there are two in a row there.
  EXPECT_EQ(refusals[0],
            "f:1: bad value '?]0;owned??9' for skill; accepted: 1 to 9 (line left out)");
  EXPECT_LT(refusals[1].size(), 300u);
  // The ending is 19 characters long. It shows that the cut falls in the quoted text and the
  // closing words of the message are kept.
  EXPECT_EQ(refusals[1].substr(refusals[1].size() - 19), "... (line left out)");
}

TEST(SettingsFileTest, ChangingASettingKeepsEveryOtherLine) {
  const std::string text = "# mine\nskill = 3  # slow\nrange = 6\nskill = 4\ntables = 2,5\n";
  // skill is set twice and the later line is the one that counts when read, so that one is
  // changed. The earlier line keeps its value and its comment.
  EXPECT_EQ(WithSetting(text, "skill", "5"),
            "# mine\nskill = 3  # slow\nrange = 6\nskill = 5\ntables = 2,5\n");
  // The changed line is written afresh as "name = value" in small letters, but its comment is
  // carried over and a missing line end is added.
  EXPECT_EQ(WithSetting("SKILL=3 # slow", "skill", "5"), "skill = 5  # slow\n");
  // A setting the file lacks goes at the end. The last line here has no line end, so one must be
  // put in first or the two settings would run together.
  EXPECT_EQ(WithSetting("range = 6", "joystick", "y"), "range = 6\njoystick = y\n");
  // A new file: the commented head, then the value; and it reads back.
  const std::string fresh = WithSetting("", "minutes", "4");
  EXPECT_EQ(fresh, std::string(kSettingsFileHead) + "minutes = 4\n");
  std::vector<std::string> refusals;
  EXPECT_EQ(ParseSettingsText(fresh, "f", refusals).minutes, 4);
  EXPECT_TRUE(refusals.empty()) << refusals[0];
  // A byte order mark and Windows line ends stay.
  EXPECT_EQ(WithSetting("\xEF\xBB\xBF# mine\r\nskill = 3\r\n", "skill", "5"),
            "\xEF\xBB\xBF# mine\r\nskill = 5\r\n");
  // The added line takes the \r\n of the lines already there.
  EXPECT_EQ(WithSetting("\xEF\xBB\xBFskill = 3\r\n", "range", "6"),
            "\xEF\xBB\xBFskill = 3\r\nrange = 6\r\n");
}

TEST(SettingsFileTest, SaveMakesTheFolderAndSaysWhenItCannot) {
  TempDir dir;
  // Neither of the two folders exists yet, so the first save has to make both.
  const std::string path = (dir.path() / "config/gorbel-qex/settings.conf").string();
  EXPECT_EQ(SaveSetting(path, "skill", "5").error(), "");
  EXPECT_EQ(SaveSetting(path, "skill", "6").error(), "");
  std::vector<std::string> refusals;
  EXPECT_EQ(ReadSettingsFile(path, refusals).skill, 6);
  // The second save replaced the value: the head and the line are each there once.
  EXPECT_EQ(ReadFile(path), std::string(kSettingsFileHead) + "skill = 6\n");

  WriteText(dir.path() / "file", "x");
  // The parent of this path is an ordinary file, so no folder can be made there. The error must
  // name that file, so that the user can see what is in the way.
  const std::string blocked = (dir.path() / "file/settings.conf").string();
  const std::string error = SaveSetting(blocked, "skill", "5").error();
  EXPECT_NE(error.find((dir.path() / "file").string()), std::string::npos) << error;

  // A file of which no line is a setting (given by mistake) is not written into.
  const std::string binary = std::string(
      "\x7f"
      "ELF\x02\x01\x01\0\0\n\x01\x02=\x03\n",
      16);
  // The length is given because the bytes hold zeros, at which a plain C string would end. One of
  // the lines has an equals sign, so that alone must not make a line count as a setting.
  WriteText(dir.path() / "program", binary);
  EXPECT_NE(
      SaveSetting((dir.path() / "program").string(), "skill", "5").error().find("not written"),
      std::string::npos);
  // The refused save must leave the file as it was, byte for byte.
  EXPECT_EQ(ReadFile(dir.path() / "program"), binary);
}

// Programs saving menu choices into one file at the same moment: each save reads the file
// afresh under the lock, so every program's last choice is there at the end.
TEST(SettingsFileTest, ProgramsSavingAtOnceKeepEachOthersChoices) {
  TempDir dir;
  const std::string path = (dir.path() / "settings.conf").string();
  const char* names[] = {"skill", "range", "minutes", "joystick"};
  const char* last[] = {"4", "6", "3", "y"};
  std::vector<pid_t> children;
  // Each child changes a setting of its own, so a save that wrote back an old copy of the file
  // would undo another child's choice and show up below.
  for (int p = 0; p < 4; ++p) {
    const pid_t pid = fork();
    if (pid == 0) {
      for (int n = 0; n < 15; ++n) {
        const char* values[][2] = {{"1", "4"}, {"3", "6"}, {"1", "3"}, {"n", "y"}};
        // The value alternates with n, and the last round, n = 14, is forced to the second one. As
        // 14 is even, n % 2 would pick the first and the file would not end with the values in
        // last.
        if (const Status saved = SaveSetting(path, names[p], values[p][n == 14 ? 1 : n % 2]);
            !saved) {
          std::fprintf(stderr, "%s\n", saved.error().c_str());
          // _exit ends the child without the exit handlers it inherited from the test program.
          // Leaving the loop in any other way would let the child go on with the rest of the test.
          _exit(1);
        }
      }
      _exit(0);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    // Every child must have ended before the file is read, or the last choices might not be in it
    // yet. A failed save comes back as exit status 1.
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const std::string text = ReadFile(path);
  for (int p = 0; p < 4; ++p) {
    // The line ends on both sides make this match a whole line, so neither a commented example nor
    // a longer value passes for the setting.
    EXPECT_NE(text.find(std::string("\n") + names[p] + " = " + last[p] + "\n"), std::string::npos)
        << text;
  }
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);
}

// An environment of a few variables.
Environment Env(std::map<std::string, std::string> vars) {
  // The lambda owns the map, so a returned pointer stays good for as long as that lambda does. A
  // name not in the map gives null, as getenv does.
  return [vars = std::move(vars)](const char* name) -> const char* {
    auto it = vars.find(name);
    return it == vars.end() ? nullptr : it->second.c_str();
  };
}

TEST(SettingsPlacesTest, XdgFoldersInOrderOfImportance) {
  // With no variables set, the standard folder /etc/xdg is used.
  EXPECT_EQ(SystemSettingsFiles(Env({})),
            std::vector<std::string>{"/etc/xdg/gorbel-qex/settings.conf"});
  // The first folder of XDG_CONFIG_DIRS is the most important: read last. Relative ones are
  // left out.
  EXPECT_EQ(
      SystemSettingsFiles(Env({{"XDG_CONFIG_DIRS", "/a:relative:/b/"}})),
      (std::vector<std::string>{"/b/gorbel-qex/settings.conf", "/a/gorbel-qex/settings.conf"}));
  EXPECT_EQ(UserSettingsFile(Env({{"HOME", "/home/t"}})),
            "/home/t/.config/gorbel-qex/settings.conf");
  // XDG_CONFIG_HOME goes before HOME, but only as an absolute path: the relative "cfg" below is
  // passed over and HOME is used again.
  EXPECT_EQ(UserSettingsFile(Env({{"HOME", "/home/t"}, {"XDG_CONFIG_HOME", "/cfg"}})),
            "/cfg/gorbel-qex/settings.conf");
  EXPECT_EQ(UserSettingsFile(Env({{"HOME", "/home/t"}, {"XDG_CONFIG_HOME", "cfg"}})),
            "/home/t/.config/gorbel-qex/settings.conf");
  // With neither variable there is no place for a user's file, which is told by an empty path.
  EXPECT_EQ(UserSettingsFile(Env({})), "");
}

// Three places, each setting a different mix: each value comes from the most important place
// that sets it.
struct Precedence : ::testing::Test {
  // The constructor runs afresh for each test, so a test may overwrite these files without
  // touching the others. skill is in all three places with a different value, so the result tells
  // which one won.
  Precedence() {
    WriteText(dir.path() / "sys2/gorbel-qex/settings.conf",
              "skill = 1\nrange = 3\nminutes = 5\njoystick = y\ntables = 9\n");
    WriteText(dir.path() / "sys1/gorbel-qex/settings.conf", "skill = 2\nrange = 6\nops = divide\n");
    WriteText(dir.path() / "user/gorbel-qex/settings.conf", "skill = 3\nminutes = 4\n");
    // sys1 is named first and so counts for more than sys2.
    env = Env(
        {{"XDG_CONFIG_DIRS", (dir.path() / "sys1").string() + ":" + (dir.path() / "sys2").string()},
         {"XDG_CONFIG_HOME", (dir.path() / "user").string()}});
  }
  TempDir dir;
  Environment env;
};

TEST_F(Precedence, SystemFilesThenTheUsersThenTheCommandLine) {
  SettingsRequest request;
  StartingSettings s = ChooseStartingSettings(request, env);
  // skill and minutes come from the user's file, range and ops from sys1, and joystick and tables
  // from sys2, where nothing above sets them.
  EXPECT_EQ(SettingsLine(s.values), "skill=3 range=6 minutes=4 joystick=y tables=9 ops=divide");
  EXPECT_EQ(s.saveTo, (dir.path() / "user/gorbel-qex/settings.conf").string());
  EXPECT_TRUE(s.refusals.empty());

  ASSERT_EQ(SetSetting(request.commandLine, "minutes", "2"), "");
  // "all" is a value in its own right and must replace the 9 from sys2, not count as leaving
  // tables unset.
  ASSERT_EQ(SetSetting(request.commandLine, "tables", "all"), "");
  s = ChooseStartingSettings(request, env);
  EXPECT_EQ(SettingsLine(s.values), "skill=3 range=6 minutes=2 joystick=y tables=all ops=divide");
}

TEST_F(Precedence, ClassicReadsNothingAndSavesNowhere) {
  SettingsRequest request;
  request.classic = true;
  const StartingSettings s = ChooseStartingSettings(request, env);
  // The fixture's files are all in place, so any one of them being read would show here.
  EXPECT_TRUE(IsOriginal(s.values));
  EXPECT_EQ(s.saveTo, "");
}

TEST_F(Precedence, HeadlessReadsOnlyTheScriptTheAskedForFileAndTheCommandLine) {
  SettingsRequest request;
  request.headless = true;
  // The script's settings are a layer of their own, below the asked-for file and the command line.
  ASSERT_EQ(SetSettingsFromLine(request.script, "skill=5 range=3 ops=multiply"), "");
  StartingSettings s = ChooseStartingSettings(request, env);
  // minutes is the default 2, not the 4 or 5 of the fixture's files, and joystick stays n, so none
  // of them was read.
  EXPECT_EQ(SettingsLine(s.values), "skill=5 range=3 minutes=2 joystick=n tables=all ops=multiply");
  EXPECT_EQ(s.saveTo, "");

  const std::string file = (dir.path() / "asked.conf").string();
  WriteText(file, "range = 9\nminutes = 3\n");
  request.settingsFile = file;
  ASSERT_EQ(SetSetting(request.commandLine, "minutes", "1"), "");
  s = ChooseStartingSettings(request, env);
  // The file's range 9 replaces the script's 3, and the command line's minutes 1 replaces the
  // file's 3. skill and ops still come from the script.
  EXPECT_EQ(SettingsLine(s.values), "skill=5 range=9 minutes=1 joystick=n tables=all ops=multiply");
  // A file asked for by name is also where choices are saved, even in a headless run, which
  // otherwise saves nowhere.
  EXPECT_EQ(s.saveTo, file);
}

TEST_F(Precedence, SettingsFileReplacesTheSystemAndUserFiles) {
  const std::string file = (dir.path() / "asked.conf").string();
  WriteText(file, "range = 9\n");
  SettingsRequest request;
  request.settingsFile = file;
  const StartingSettings s = ChooseStartingSettings(request, env);
  // skill 7 and minutes 2 are the defaults, although the fixture's files set both.
  EXPECT_EQ(SettingsLine(s.values), "skill=7 range=9 minutes=2 joystick=n tables=all ops=both");
  EXPECT_EQ(s.saveTo, file);
}

// A classroom: the roster and the lock in the file for every user; the lock keeps the menu's
// choices to the run, and a user's file cannot unset it.
TEST_F(Precedence, TheLockInTheFileForEveryUserKeepsTheMenusChoicesToTheRun) {
  // This replaces the fixture's sys1 file. sys2 stays as it was and is still read.
  WriteText(dir.path() / "sys1/gorbel-qex/settings.conf",
            "skill = 2\nplayers = Ana, Ben, Cai\nnew_players = no\nask_each_game = no\n"
            "records = /srv/class/records\nlock = yes\n");
  WriteText(dir.path() / "user/gorbel-qex/settings.conf", "skill = 3\nlock = no\n");
  SettingsRequest request;
  StartingSettings s = ChooseStartingSettings(request, env);
  EXPECT_TRUE(s.locked);
  EXPECT_EQ(s.saveTo, "");
  EXPECT_EQ(s.players, (std::vector<std::string>{"Ana", "Ben", "Cai"}));
  EXPECT_FALSE(s.newPlayers);
  EXPECT_FALSE(s.askEachGame);
  EXPECT_EQ(s.records, "/srv/class/records");
  // The lock does not stop ordinary settings in the user's file: its skill 3 still goes over the 2
  // set for everyone. Only its lock line is refused.
  EXPECT_EQ(SettingText(s.values, "skill"), "3");
  ASSERT_EQ(s.refusals.size(), 1u);
  EXPECT_EQ(s.refusals[0], (dir.path() / "user/gorbel-qex/settings.conf").string() +
                               ": lock counts only in the settings file for every user of the "
                               "machine, so a user cannot unset it (line left out)");

  // Without the lock the choices go to the user's file as before, and a name may be typed.
  WriteText(dir.path() / "sys1/gorbel-qex/settings.conf", "players = Ana\n");
  WriteText(dir.path() / "user/gorbel-qex/settings.conf", "players = Ana, Dee, Ana\n");
  s = ChooseStartingSettings(request, env);
  EXPECT_FALSE(s.locked);
  EXPECT_EQ(s.saveTo, (dir.path() / "user/gorbel-qex/settings.conf").string());
  // One name given twice makes the whole line refused, so Dee is not added either and the roster
  // set for everyone stays.
  EXPECT_EQ(s.players, std::vector<std::string>{"Ana"}) << "the refused roster is left out";
  EXPECT_TRUE(s.newPlayers);
  EXPECT_TRUE(s.askEachGame) << "asked after each game unless told not to";
  ASSERT_EQ(s.refusals.size(), 1u);
  EXPECT_NE(s.refusals[0].find("settings.conf:1: bad value for players: 'Ana' is given twice"),
            std::string::npos)
      << s.refusals[0];
}

// What the machine's own file sets of the class (lock, roster, new players) holds against the
// user's file, the environment and the other files for every user.
TEST_F(Precedence, TheMachinesClassSettingsHoldAgainstWhatAUserCanChange) {
  // The machine's file is handed over through request.machineFile and not found through
  // XDG_CONFIG_DIRS, so changing that variable cannot lead away from it.
  const std::string machine = (dir.path() / "machine/gorbel-qex/settings.conf").string();
  const std::string user = (dir.path() / "user/gorbel-qex/settings.conf").string();
  const std::string own = (dir.path() / "own/gorbel-qex/settings.conf").string();
  WriteText(machine, "lock = yes\nplayers = Ana, Ben\nnew_players = no\n");
  const struct {
    const char* what;
    std::string configDirs;  // XDG_CONFIG_DIRS
    std::string usersFile;   // the user's file's text
    std::string ownFile;     // a file for every user in a folder the user named
  } cases[] = {
      {"the user's file", "", "new_players = yes\nplayers = Ana, Ben, Mallory\n", ""},
      {"XDG_CONFIG_DIRS elsewhere", "/nonexistent", "", ""},
      {"a folder of the user's own in XDG_CONFIG_DIRS", (dir.path() / "own").string(), "",
       "lock = no\nplayers = Mallory\nnew_players = yes\n"},
  };
  for (const auto& c : cases) {
    // Both files are written in every round, even with empty text, so that nothing from the round
    // before is left in them.
    WriteText(user, c.usersFile);
    WriteText(own, c.ownFile);
    SettingsRequest request;
    request.machineFile = machine;
    const StartingSettings s = ChooseStartingSettings(
        request, Env({{"XDG_CONFIG_DIRS", c.configDirs.c_str()},
                      {"XDG_CONFIG_HOME", (dir.path() / "user").string().c_str()}}));
    EXPECT_TRUE(s.locked) << c.what;
    EXPECT_EQ(s.saveTo, "") << c.what;
    EXPECT_EQ(s.players, (std::vector<std::string>{"Ana", "Ben"})) << c.what;
    EXPECT_FALSE(s.newPlayers) << c.what;
    // Zed is not on the roster and new players are off, so he may not play. "ana" may, since names
    // are compared without case.
    EXPECT_FALSE(MayPlay(s, "Zed")) << c.what;
    EXPECT_TRUE(MayPlay(s, "ana")) << c.what;
  }
  // Each line the user's file tried is said, naming the machine's file.
  WriteText(user, "new_players = yes\nplayers = Ana, Mallory\n");
  SettingsRequest request;
  request.machineFile = machine;
  const StartingSettings s = ChooseStartingSettings(request, env);
  // One refusal comes for each of the user's two lines. The one for players is first although its
  // line is the second in the file, so the order is not that of the lines.
  ASSERT_EQ(s.refusals.size(), 2u);
  EXPECT_EQ(s.refusals[0], user + ": players is set in " + machine +
                               ", the settings file for every user of the machine, so it cannot "
                               "be changed here (line left out)");
}

TEST_F(Precedence, AMachineFileThatCannotBeReadFailsClosed) {
  const std::string machine = (dir.path() / "machine/gorbel-qex/settings.conf").string();
  // The text asks for no lock and for new players, but the long comment takes the file past 64
  // KiB, so neither line may count.
  WriteText(machine, "lock = no\nnew_players = yes\n# " + std::string(70 * 1024, 'x') + "\n");
  SettingsRequest request;
  request.machineFile = machine;
  const StartingSettings s = ChooseStartingSettings(request, env);
  // A file that is there but cannot be read gives the strict values, the opposite of what its text
  // says. Falling back to the ordinary defaults would open the class to anyone.
  EXPECT_TRUE(s.locked);
  EXPECT_EQ(s.saveTo, "");
  EXPECT_FALSE(s.newPlayers);
  // There is no roster to go by either, so a name that nobody listed is turned away.
  EXPECT_FALSE(MayPlay(s, "Zed"));
  // The first refusal says why the file was not read, and the second what follows from that for
  // the class.
  ASSERT_EQ(s.refusals.size(), 2u);
  EXPECT_NE(s.refusals[0].find("too large for a settings file"), std::string::npos);
  EXPECT_NE(s.refusals[1].find("the class's settings cannot be read, so they are kept locked"),
            std::string::npos)
      << s.refusals[1];
}

}  // namespace
}  // namespace gq::testing
