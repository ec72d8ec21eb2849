#include "run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <memory>
#include <vector>

#include "adaptive_run.h"
#include "files/atomic_file.h"
#include "files/same_file.h"
#include "host/common/signals.h"
#include "host/common/who_is_playing.h"
#include "host/headless/headless_host.h"
#include "i18n/language.h"
#include "i18n/translate.h"
#include "platform/errors.h"
#include "platform/sound_input.h"
#include "platform/time_constants.h"
#include "names/player_key.h"
#include "screens/game_cycle.h"
#include "settings/menu_choices.h"
#include "settings/starting_settings.h"
#include "state/game.h"

#ifdef GORBEL_HAVE_HISTORY
#include "adaptive/from_record.h"
#include "class_folder.h"
#include "record/record_session.h"
#include "report/report_command.h"
#endif

#if defined(GORBEL_HAVE_SDL) && __has_include("host/sdl/sdl_host.h")
#include "host/sdl/sdl_host.h"
#define GORBEL_SDL_HOST 1
#endif

namespace gq {
namespace {

// The BIOS tick count since local midnight, read (never set) from the machine's clock.
uint32_t TicksSinceMidnight() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  const double fraction =
      duration<double>(now.time_since_epoch() % std::chrono::seconds(1)).count();
  const double sinceMidnight =
      local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
  return static_cast<uint32_t>(sinceMidnight * kTimerHz / kTimerDivisor);
}

std::string Absolute(const std::string& path) {
  if (path.empty()) return path;
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(path, ec);
  return ec ? path : p.string();
}

const char* const kGameFiles[] = {"GORBEL1.SCR", "GORBEL2.SCR", "GORBEL3.SCR", "IMAGES.DAT"};

// Without --data the game reads the current folder, as it always has; when none of the game
// files is there, the folder installed beside the program (or the source tree's data/ beside a
// build). A folder with some of them is the game's folder, and fails as the game would.
std::string DefaultDataDir() {
  std::error_code ec;
  for (const char* f : kGameFiles) {
    if (std::filesystem::exists(f, ec)) return "";
  }
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "";
  for (const char* relative : {"../share/gorbel-qex", "../data"}) {
    const std::filesystem::path dir = exe.parent_path() / relative;
    if (std::filesystem::exists(dir / "IMAGES.DAT", ec)) return dir.lexically_normal().string();
  }
  return "";
}

// A file the run reads or writes, to refuse an output that would overwrite another file of the
// run.
struct RunFile {
  std::string path;  // absolute
  std::string what;  // "the script", "the game file IMAGES.DAT", ...
};

class RunFiles {
 public:
  void Input(std::string path, std::string what) {
    files_.push_back({std::move(path), std::move(what)});
  }
  // Refuses an output that would overwrite a file of the run.
  Status Output(const std::string& path, const std::string& what) {
    for (const RunFile& f : files_) {
      if (WouldOverwrite(path, f.path)) {
        return Error{what + " " + path + " is " + f.what + ": refusing to overwrite it"};
      }
    }
    files_.push_back({path, what});
    return {};
  }

 private:
  std::vector<RunFile> files_;
};

// The trace: its failures are said once, as they happen.
std::unique_ptr<AtomicFile> OpenOutput(const std::string& path) {
  auto file = std::make_unique<AtomicFile>(path);
  file->OnFailure([](const std::string& error) { std::cerr << "gorbel: " << error << "\n"; });
  return file;
}

// The language of the window's texts, from --lang, the settings files and the environment.
void ChooseWindowLanguage(const std::string& option, const StartingSettings& start) {
  LanguageSources sources = EnvironmentLanguages();
  sources.option = option;
  sources.setting = start.language;
  sources.settingFile = start.languageFile;
  for (const std::string& note : UseDesktopLanguage(sources)) {
    std::cerr << "gorbel: " << note << "\n";
  }
}

#ifdef GORBEL_SDL_HOST
// What the window says beside the game: who is playing and what (in the title bar, at the title
// and at the score screen), the settings files' refused lines (at the title, where whoever set
// the computer up looks), and the lock (in the options menu).
void ShowRunOnWindow(SdlWindowHost& window, const std::string& player,
                     const StartingSettings& start) {
  const std::string playing = player.empty() ? "" : PlayingAsLine(player, start.values);
  window.SetTitlePlayer(playing);
  ScreenLines title{playing, {}};
  constexpr std::size_t kShownRefusals = 3;  // the panel stays clear of most of the title
  for (std::size_t i = 0; i < start.refusals.size() && i < kShownRefusals; ++i) {
    title.lines.push_back(Fill(_("Not used: %s"), {start.refusals[i]}));
  }
  if (start.refusals.size() > kShownRefusals) {
    const std::size_t more = start.refusals.size() - kShownRefusals;
    title.lines.push_back(
        Fill(NGettext("... and %d more settings line not used (all on standard error)",
                      "... and %d more settings lines not used (all on standard error)", more),
             {std::to_string(more)}));
  }
  window.SetScreenLines("title", title);
  if (!playing.empty()) window.SetScreenLines("score", {playing, {}});
  if (start.locked) window.SetScreenLines("menu", {_(kLockedMenuNotice), {}});
}
#endif

}  // namespace

int RunOnHost(Pc& pc, Host& host, const StartingValues& start, ProblemSource problems) {
  int status = 0;
  std::string error;
  auto game = std::make_unique<Game>(pc);
  game->start = start;
  game->problemSource = std::move(problems);
  try {
    RunGameProgram(*game);
  } catch (const ProgramEnd& end) {
    status = end.status;
  } catch (const RunTimeError& e) {
    ShowRunTimeError(pc, e);
    error = e.what();
    status = 1;
    Emit(pc, trace_event::kError).Str(trace_field::kMessage, error);
    std::cerr << "gorbel: " << error;
    if (!e.location().empty()) std::cerr << " at address " << e.location();
    if (!e.detail().empty()) std::cerr << " (" << e.detail() << ")";
    std::cerr << "\n";
    // Beside the game's own message, the same in plain words.
    std::string plain = e.plain();
    if (plain.empty() && error == kBreak) plain = _("Ctrl-Break stopped the game during a sound.");
    if (plain.empty()) {
      plain = e.detail().empty()
                  ? Fill(_("The game stopped with the error %s."), {error})
                  : Fill(_("The game stopped with the error %s (%s)."), {error, e.detail()});
    }
    std::cerr << "gorbel: " << plain << "\n";
    host.ExplainError(plain);
  }
  // A screenshot, dump or recording that could not be written makes the run a failure.
  if (status == 0 && host.WritesFailed()) status = 1;
  Emit(pc, trace_event::kExit).Int(trace_field::kStatus, status);
  try {
    host.ProgramEnded(status, error.empty() ? nullptr : error.c_str());
  } catch (const ProgramEnd&) {
  }
  return status;
}

int RunGorbel(const CommandLine& c) {
#ifdef GORBEL_HAVE_HISTORY
  if (c.report) {
    ReportRequest request{c.player,      c.history,      c.players, c.histories,
                          c.classReport, c.forget,       c.yes,     c.since,
                          c.out,         c.csvSeparator, ""};
    if (!c.forget) {
      const StartingSettings machine =
          ChooseStartingSettings(SettingsRequest{}, ProcessEnvironment());
      // The games of a database named on its own are this computer's, named as in the folder.
      request.device = machine.device.empty() ? ThisDeviceName() : machine.device;
      // Without --history, a machine with a class record folder reports from its own record and
      // every device's file in the folder.
      if (c.histories.empty() && !machine.records.empty()) {
        std::error_code ec;
        if (std::filesystem::exists(DefaultHistoryPath(), ec)) {
          request.histories.push_back(DefaultHistoryPath());
        }
        request.histories.push_back(machine.records);
      }
    }
    return RunReport(request);
  }
#else
  if (c.report || !c.history.empty()) {
    std::cerr << "gorbel: this build keeps no practice record\n";
    return 2;
  }
#endif
  const std::string startDir = std::filesystem::current_path().string();
  const std::string script = Absolute(c.script);
  const std::string tracePath = Absolute(c.trace);
  const std::string recordPath = Absolute(c.record);
  const std::string historyFile = Absolute(c.history);  // before the data folder is entered
  // A reader gone from a pipe we write is a write error, said like any other, not the end.
  std::signal(SIGPIPE, SIG_IGN);

  const std::string dataDir = c.data.empty() ? DefaultDataDir() : c.data;
  const std::string gameDir = Absolute(dataDir.empty() ? startDir : dataDir);
  RunFiles files;
  for (const char* f : kGameFiles) {
    files.Input(gameDir + "/" + f, std::string("the game file ") + f);
  }
  if (c.headless) files.Input(script, "the script");
  Status outputs;
  if (!tracePath.empty()) outputs = files.Output(tracePath, "the trace");
  if (outputs && !recordPath.empty()) outputs = files.Output(recordPath, "the recording");
  if (outputs && !c.history.empty()) {
    outputs = files.Output(historyFile, "the practice record");
  }
  if (outputs && !c.settingsFile.empty()) {
    outputs = files.Output(Absolute(c.settingsFile), "the settings file");
  }
  if (!outputs) {
    std::cerr << "gorbel: " << outputs.error() << "\n";
    return 2;
  }

  HeadlessOptions headlessOptions;
  headlessOptions.outputDir = startDir;
  std::unique_ptr<ScriptFile> scriptFile;
  if (c.headless) {
    try {
      // Every screenshot and dump of the script is checked too, before anything is written.
      scriptFile = std::make_unique<ScriptFile>(script, [&](const ScriptEvent& ev) {
        if (ev.kind != ScriptEventKind::Screenshot && ev.kind != ScriptEventKind::Dump) return;
        const std::string path = Absolute(HeadlessHost::OutputPath(headlessOptions, ev.argument));
        RunFiles others = files;
        const Status output =
            others.Output(path, ev.kind == ScriptEventKind::Dump ? "the dump" : "the screenshot");
        if (!output) {
          throw ScriptError(script + ":" + std::to_string(ev.line) + ": " + output.error());
        }
      });
    } catch (const ScriptError& e) {
      std::cerr << "gorbel: " << e.what() << "\n";
      return 2;
    }
  }

  const SettingsRequest request{c.headless, c.classic, Absolute(c.settingsFile),
                                scriptFile ? scriptFile->settings() : SettingsLayer{}, c.settings};
  const StartingSettings start = ChooseStartingSettings(request, ProcessEnvironment());
  for (const std::string& refusal : start.refusals) std::cerr << "gorbel: " << refusal << "\n";
  if (!c.player.empty() && !MayPlay(start, c.player)) {
    std::string roster;
    for (const std::string& p : start.players) roster += (roster.empty() ? "" : ", ") + p;
    std::cerr << "gorbel: "
              << (roster.empty()
                      ? Fill(_("%s is not on the class's roster, and the class's settings let no "
                               "other name play (new_players = no)"),
                             {c.player})
                      : Fill(_("%s is not on the class's roster (%s), and the class's settings let "
                               "no other name play (new_players = no)"),
                             {c.player, roster}))
              << "\n";
    return 2;
  }
  // The window speaks the chosen language; a headless run stays in English, as it always was.
  if (!c.headless) ChooseWindowLanguage(c.lang, start);

  // From here a signal ends the run in order (at the host's next wait), outputs finished.
  CatchEndingSignals();
  std::unique_ptr<AtomicFile> traceFile;
  if (!tracePath.empty()) {
    traceFile = OpenOutput(tracePath);
    if (!traceFile->ok()) {
      std::cerr << "gorbel: " << traceFile->error() << "\n";
      return 2;
    }
  }
#ifdef GORBEL_HAVE_HISTORY
  // Opened once the player is known (below).
  std::unique_ptr<PracticeRecording> recording;
#endif
  if (!dataDir.empty() && chdir(dataDir.c_str()) != 0) {
    std::cerr << "gorbel: "
              << Fill(_("cannot use the data folder %s: %s"), {dataDir, std::strerror(errno)})
              << "\n";
    return 2;
  }

  std::unique_ptr<Host> host;
  std::unique_ptr<MenuChoiceSaver> saver;
  if (!start.saveTo.empty()) {
    saver = std::make_unique<MenuChoiceSaver>(start.saveTo, [&host](const std::string& m) {
      std::cerr << "gorbel: " << m << "\n";
      if (host) host->Notify(Fill(_("The menu's choice could not be saved: %s"), {m}));
    });
  }
  Pc pc;
  if (traceFile) {
    // A pipe or a terminal gets each line as it happens: a program reading it follows the run.
    if (traceFile->direct()) traceFile->Stream() << std::unitbuf;
    pc.trace.out = &traceFile->Stream();
  }
#ifdef GORBEL_SDL_HOST
  SdlWindowHost* window = nullptr;
#endif
  // The problems a replayed recording of adaptive practice lists (the script goes to its host).
  const std::vector<adaptive::Problem> replayedProblems =
      scriptFile ? scriptFile->adaptive() : std::vector<adaptive::Problem>{};
  if (c.headless) {
    pc.clock.startTicks = c.ticks.value_or(scriptFile->ticks().value_or(0));
    if (c.untilMs) headlessOptions.until = *c.untilMs * kNanosPerMilli;
    host = std::make_unique<HeadlessHost>(pc, std::move(scriptFile), headlessOptions);
  } else {
#ifdef GORBEL_SDL_HOST
    pc.clock.startTicks = c.ticks.value_or(TicksSinceMidnight());
    SdlOptions options;
    options.scale = c.scale;
    options.fullscreen = c.fullscreen;
    options.squareAspect = c.squareAspect;
    options.mute = c.mute;
    options.renderer = c.renderer;
    options.recordFile = recordPath;
    if (!IsOriginal(start.values)) options.recordSettings = SettingsLine(start.values);
    options.screenshotDir = startDir;
    options.ticks = pc.clock.startTicks;
    options.finishAtOnce = [&] {
#ifdef GORBEL_HAVE_HISTORY
      if (recording) recording->Finish();
#endif
      if (traceFile) (void)traceFile->Commit();  // a failure is said as it happens (OnFailure)
    };
    options.finishBeforeClosing = [&]() -> std::string {
#ifdef GORBEL_HAVE_HISTORY
      if (recording && !recording->Finish()) return recording->UnsavedNotice();
#endif
      return "";
    };
    try {
      std::unique_ptr<SdlWindowHost> opened = OpenSdlHost(pc, options);
      window = opened.get();
      host = std::move(opened);
    } catch (const std::exception& e) {
      std::cerr << "gorbel: " << e.what() << "\n";
      return 2;
    }
#else
    (void)TicksSinceMidnight;
    std::cerr << "gorbel: " << _("this build has no window; use --headless --script FILE") << "\n";
    return 2;
#endif
  }
  // Who is playing: --player, or the name chosen from the class's roster before the game starts
  // (never in a headless run or with --classic, which reads no roster); else the account's.
  std::string player = c.player;
#ifdef GORBEL_SDL_HOST
  if (window != nullptr) {
    if (player.empty() && !start.players.empty()) {
      try {
        player = window->AskWhoIsPlaying(start.players, start.newPlayers);
      } catch (const ProgramEnd& end) {
        // Closed before the game began: the run ends as a closed window ends it.
        Emit(pc, trace_event::kExit).Int(trace_field::kStatus, end.status);
        host->ProgramEnded(end.status, nullptr);
        if (traceFile && !traceFile->Commit()) return 1;
        return host->WritesFailed() ? std::max(end.status, 1) : end.status;
      }
    }
    ShowRunOnWindow(*window, player, start);
  }
#endif
  std::string recordedPlayer = player;
#ifdef GORBEL_HAVE_HISTORY
  if (recordedPlayer.empty()) recordedPlayer = DefaultPlayerName();
  const std::string historyPath = c.history.empty() ? DefaultHistoryPath() : historyFile;
  // Window runs add to the player's record unless told not to; headless runs only when asked.
  if (!c.noHistory && (!c.headless || !c.history.empty())) {
    // A file named with --history that is not a record is left as it is; the usual record,
    // unreadable, is moved aside and a new one started.
    recording = std::make_unique<PracticeRecording>(
        historyPath, recordedPlayer, std::cerr,
        c.history.empty() ? HistoryOpening{} : HistoryOpening::NamedByThePlayer());
  }
  if (recording && !start.records.empty()) {
    // After each game this computer's games go into the class record folder, as its own file.
    recording->AfterSaves(
        [folder = start.records,
         device = start.device.empty() ? ThisDeviceName() : start.device](HistoryStore& store) {
          if (const Status written = WriteDeviceFile(store, folder, device); !written) {
            std::cerr << "gorbel: the class record folder: " << written.error() << "\n";
          }
        });
  }
  if (recording) {
    recording->Listen(pc.trace);
    recording->OnNotice([&host](const std::string& text) {
      if (host) host->Notify(text);
    });
  }
#endif
  if (saver) {
    pc.trace.listeners.push_back([&saver](std::string_view line) { saver->Line(line); });
  }
  // Adaptive practice deals the problems a replayed recording lists, or chooses them from the
  // player's record; without a record it plays as for a new player, and says so.
  std::unique_ptr<adaptive::AdaptivePlay> adaptivePlay;
  std::string adaptiveNotice;
  // The player's games for adaptive practice; when there are none, why says so.
  const auto playedGames = [&](const std::string& whose, std::string& why) {
    std::vector<adaptive::PlayedGame> games;
    why = _("no practice record is kept in this run");
#ifdef GORBEL_HAVE_HISTORY
    if (recording && recording->recording()) {
      Result<std::vector<GameRecord>> loaded = adaptive::LoadPlayerGames(historyPath, whose);
      std::error_code noFile;
      if (!loaded && !std::filesystem::exists(historyPath, noFile)) {
        loaded = std::vector<GameRecord>{};  // a record not started yet
      }
      if (loaded && !start.records.empty()) {
        // The class record folder: the child's games on every device, each once.
        Result<std::vector<GameRecord>> everywhere =
            GamesWithFolder(historyPath, start.records, whose);
        if (everywhere) {
          loaded = std::move(everywhere);
        } else {
          std::cerr << "gorbel: " << everywhere.error() << "; adaptive practice reads this "
                    << "computer's games alone\n";
        }
      }
      if (loaded) {
        games = adaptive::PlayedGames(*loaded);
        why = Fill(_("no games of %s in the practice record yet"), {whose});
      } else {
        why = Fill(_("cannot read the practice record (%s)"), {loaded.error()});
      }
    }
#else
    (void)whose;
#endif
    return games;
  };
  if (start.values.adaptive) {
    if (!replayedProblems.empty()) {
      adaptivePlay = ReplayAdaptive(replayedProblems);
    } else {
      std::string why;
      const std::vector<adaptive::PlayedGame> games = playedGames(recordedPlayer, why);
      if (games.empty()) {
        adaptiveNotice = Fill(_("Adaptive practice: %s; playing as for a new player"), {why});
        std::cerr << "gorbel: " << adaptiveNotice << "\n";
      }
      adaptivePlay = ScheduleAdaptive(start.values, games);
    }
  }
#ifdef GORBEL_SDL_HOST
  // A class's roster asks again after each game: the next game is the next child's, recorded
  // under their name and, in adaptive practice, dealt from their games.
  if (window != nullptr && c.player.empty() && !start.players.empty() && start.askEachGame) {
    window->AskAfterEachGame(start.players, start.newPlayers, player, [&](const std::string& next) {
      if (SamePlayer(next, player)) return;
      player = next;
      ShowRunOnWindow(*window, player, start);
#ifdef GORBEL_HAVE_HISTORY
      if (recording) {
        recording->SetPlayer(next);
        recording->SaveEnded();  // their games of this run are read back too
      }
#endif
      if (adaptivePlay && replayedProblems.empty()) {
        std::string why;
        const std::vector<adaptive::PlayedGame> games = playedGames(next, why);
        if (games.empty())
          host->Notify("Adaptive practice: " + why + "; playing as for a new player");
        RescheduleAdaptive(*adaptivePlay, start.values, games);
      }
    });
  }
#endif
  pc.host = host.get();
  ProblemSource problems;
  if (adaptivePlay) {
    problems = AttachAdaptive(*adaptivePlay, pc, *host);
    if (!adaptiveNotice.empty()) host->Notify(adaptiveNotice);
  }
  int status = RunOnHost(pc, *host, start.values, std::move(problems));
  pc.host = nullptr;
#ifdef GORBEL_HAVE_HISTORY
  // A game that could not be saved is an output not written whole.
  if (recording && !recording->Finish()) status = std::max(status, 1);
  pc.trace.listeners.clear();
#endif
  // A run whose files did not all come out whole does not end as a success.
  if (traceFile && !traceFile->Commit()) status = std::max(status, 1);
  if (host->WritesFailed()) status = std::max(status, 1);
  return status;
}

}  // namespace gq
