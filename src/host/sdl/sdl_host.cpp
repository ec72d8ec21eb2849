#include "host/sdl/sdl_host.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "host/common/session.h"
#include "host/common/signals.h"
#include "host/common/who_is_playing.h"
#include "host/sdl/overlay.h"
#include "host/sdl/pacing.h"
#include "host/sdl/recorder.h"
#include "host/sdl/render_choice.h"
#include "host/sdl/screenshot.h"
#include "host/sdl/sdl_audio.h"
#include "host/sdl/sdl_include.h"
#include "host/sdl/sdl_input.h"
#include "host/sdl/sdl_video.h"
#include "host/sdl/typematic.h"
#include "host/sdl/x11_display_lost.h"
#include "host/sdl/x11_wakeup_guard.h"
#include "i18n/translate.h"
#include "platform/errors.h"
#include "platform/pc.h"
#include "platform/sound_input.h"
#include "platform/trace_names.h"

namespace gq {
namespace {

// While the game waits for input the host still wakes this often, so that a controller
// plugged in meanwhile is found (SDL notices it only when events are pumped).
constexpr Nanos kIdleWake = 250 * kNanosPerMilli;
// A changed picture waits for a sleep with room for a present at most this long.
constexpr Nanos kStarvedPicture = 100 * kNanosPerMilli;
// The last stretch of a sleep is slept precisely rather than in the event wait.
constexpr Nanos kPreciseStretch = 2 * kNanosPerMilli;
// A run whose display went away ends as an error does: not by the player's choice.
constexpr int kStatusDisplayLost = 1;

int CeilMillis(Nanos d) {
  return static_cast<int>(std::clamp<Nanos>((d + kNanosPerMilli - 1) / kNanosPerMilli, 0, 1000));
}

// The row of the game's picture the lines over each screen are centred on: where the screen
// leaves room (under the gorbel at the title, above the last line of the score screen and the
// menu).
int RowOfScreenLines(std::string_view screen) {
  return screen == "title" ? 120 : 144;
}

// A line of parts separated by " · " in lines of whole parts where it can, each within a panel.
std::vector<std::string> SplitAtDots(const std::string& text) {
  constexpr std::string_view kDot = " \u00B7 ";
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t from = 0;;) {
    const std::size_t at = text.find(kDot, from);
    const std::string part = text.substr(from, at == std::string::npos ? at : at - from);
    const std::string longer = line.empty() ? part : line + std::string(kDot) + part;
    if (!line.empty() && PanelCharacters(longer).size() > kPanelColumns) {
      lines.push_back(line);
      line = part;
    } else {
      line = longer;
    }
    if (at == std::string::npos) break;
    from = at + kDot.size();
  }
  lines.push_back(line);
  return lines;
}

// The question's keys.
std::optional<AskKey> AskKeyOf(const SDL_Keysym& k) {
  switch (k.scancode) {
    case SDL_SCANCODE_UP:
      return AskKey::Up;
    case SDL_SCANCODE_DOWN:
      return AskKey::Down;
    case SDL_SCANCODE_LEFT:
      return AskKey::Left;
    case SDL_SCANCODE_RIGHT:
    case SDL_SCANCODE_TAB:
      return AskKey::Right;
    case SDL_SCANCODE_HOME:
      return AskKey::Home;
    case SDL_SCANCODE_END:
      return AskKey::End;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_RETURN2:
    case SDL_SCANCODE_KP_ENTER:
      return AskKey::Enter;
    case SDL_SCANCODE_ESCAPE:
      return AskKey::Escape;
    case SDL_SCANCODE_BACKSPACE:
      return AskKey::Backspace;
    default:
      return std::nullopt;
  }
}

class SdlHost final : public SdlWindowHost {
 public:
  SdlHost(Pc& pc, const SdlOptions& options);
  ~SdlHost() override;

  void SleepUntil(Nanos t) override;
  Nanos WaitForInput() override;
  void StartTone(int hz, Nanos length) override;
  void SilenceTone() override;
  bool ButtonHeld() override;
  void ProgramEnded(int status, const char* error) override;
  bool WritesFailed() const override {
    return recordingFailed_ || (recorder_.file && !recorder_.file->ok());
  }
  void ExplainError(const std::string& whatWentWrong) override { errorDetail_ = whatWentWrong; }
  void ShowAnswer(const std::string& text) override;
  void Notify(const std::string& text) override { Notice(text); }
  void RecordComment(const std::string& text) override { gq::RecordComment(recorder_, text); }
  std::string AskWhoIsPlaying(std::vector<std::string> names, bool newPlayers) override;
  void AskAfterEachGame(std::vector<std::string> names, bool newPlayers, std::string player,
                        std::function<void(const std::string&)> chosen) override {
    next_ = {std::move(names), newPlayers, std::move(player), std::move(chosen)};
  }
  void SetScreenLines(const std::string& screen, ScreenLines lines) override {
    session_.screenLines[screen] = std::move(lines);
  }
  void SetTitlePlayer(const std::string& playing) override {
    SetWindowTitle(video_, WindowTitle(playing));
  }

 private:
  // A key of the question.
  void AskKeyDown(WhoIsPlaying& q, const SDL_KeyboardEvent& k);
  // Asks until answered, the question placed at place; the game's clock starts again from the
  // answer.
  std::string Ask(WhoIsPlaying q, PanelPlace place = PanelPlace::Centre);
  // The question after a game, once it is due.
  void AskNextIfDue();
  void Pump();
  // Throws ProgramEnd once a signal has come.
  void EndOnSignal();
  // Ends the run now, as a closed window does, with the status.
  [[noreturn]] void QuitNow(int status);
  void Handle(const SDL_Event& ev);
  void KeyDown(const SDL_KeyboardEvent& k);
  void Text(const char* text);
  void Push(std::string key);
  void TakeRepeats();
  bool Dirty() const { return redraw_ || pc_.screen.version != shownVersion_; }
  void Present();
  void PresentIfDue(Nanos now, Nanos deadline);
  void WaitAfterError();
  // Shows text over the last picture until it runs out, a key is pressed or the window closed.
  void ShowBeforeClosing(const std::string& text);
  // The host's own keys (fullscreen, screenshots, mute), done at once.
  void HostAction(KeyRole role);
  void HoldWhilePaused();
  void ToggleMute();
  void SaveScreenshot(bool raw);
  void Notice(std::string text);
  void UpdatePanels();
  void FlushTrace(Nanos now, bool always);
  void InitVideo();
  void Shutdown();
  // The display has gone: ends the run where it is, like a closed window, and says so.
  void DisplayLost(const std::string& why);

  Pc& pc_;
  SdlOptions options_;
  SdlVideo video_;
  SdlAudio audio_;
  Gamepads pads_;
  Typematic typematic_;
  Recorder recorder_;
  Schedule schedule_;
  PacingStats stats_;
  bool statsWanted_ = false;
  bool sdlUp_ = false;

  Nanos stamp_ = 0;  // the emulated time at which input taken in now enters the PC
  bool inputArrived_ = false;
  bool buttonHeld_ = false;
  // The emulated time at which the player closed the window or quit, once they have.
  std::optional<Nanos> quitStamp_;
  bool ended_ = false;
  bool recordingFailed_ = false;

  // The last key down may type a character (its text input follows it); the OS's own repeats
  // and keys already taken as something else may not.
  bool textAllowed_ = false;
  int textKeyCode_ = -1;

  // The host's own state, shown in panels over the picture.
  Session session_;
  SessionPanels panelsShown_;  // what the panels in the window say
  bool muted_ = false;
  bool audioStarted_ = false;  // after --mute, once M has turned the sound on
  bool buttonAsked_ = false;   // since the last wait returned
  std::string errorDetail_;

  // Who plays next, asked after each game's end (AskAfterEachGame).
  struct NextPlayer {
    std::vector<std::string> names;
    bool newPlayers = true;
    std::string last;
    std::function<void(const std::string&)> chosen;
  } next_;
  bool nextDue_ = false;  // a score screen is up and its key not yet asked for
  bool askHelp_ = false;  // F1 at the question: its help shown

  uint64_t shownVersion_ = 0;
  bool redraw_ = true;
  Nanos nextPresent_ = 0;
  Nanos presentCost_ = kNanosPerMilli;  // running estimate
  Nanos traceFlushed_ = 0;
};

SdlHost::SdlHost(Pc& pc, const SdlOptions& options) : pc_(pc), options_(options) {
  const char* stats = std::getenv("GORBEL_HOST_STATS");
  statsWanted_ = stats != nullptr && std::strcmp(stats, "1") == 0;

  SDL_SetMainReady();
  SDL_SetHint(SDL_HINT_APP_NAME, "Gorbel QEX");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");  // a present never holds up the game
  // The program's own handlers (signals.h) end the run on SIGINT, SIGTERM and SIGHUP alike.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The click that brings the window back to the front also ends a pause.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  const std::string renderer = ChooseRenderer(options_.renderer);
  InitVideo();
  sdlUp_ = true;
  try {
    if (!options_.recordFile.empty()) {
      const Status opened =
          OpenRecording(recorder_, options_.recordFile, options_.ticks, options_.recordSettings);
      if (!opened) throw std::runtime_error(opened.error());
    }
    OpenVideo(video_, options_, renderer);
  } catch (...) {
    Shutdown();
    throw;
  }
  OnX11DisplayLost([this](const std::string& why) { DisplayLost(why); }, kStatusDisplayLost);
  SDL_StartTextInput();
  OpenGamepads(pads_);
  // Opened off this thread: the first picture does not wait for it.
  muted_ = options_.mute;
  if (!options_.mute) StartAudio(audio_);
  if (statsWanted_) {
    std::cerr << "host: video " << SDL_GetCurrentVideoDriver() << ", renderer "
              << video_.rendererName << (video_.cpuScale ? " (cpu scale)" : "") << ", refresh "
              << kNanosPerSecond / video_.refreshPeriod << " Hz, audio ";
    if (AudioReady(audio_)) {
      std::cerr << audio_.synth.sampleRate << " Hz, lead " << audio_.synth.lead << " samples\n";
    } else {
      std::cerr << "off\n";
    }
  }
  // Emulated time 0 is now.
  schedule_.base = RealNow() - pc_.clock.now;
  // Which screen of the game is up, for the lines shown over it.
  pc_.trace.listeners.push_back([this](std::string_view line) {
    TraceLineSeen(session_, line);
    if (next_.chosen && ScreenOfTraceLine(line) == "score") nextDue_ = true;
  });
}

void SdlHost::AskKeyDown(WhoIsPlaying& q, const SDL_KeyboardEvent& k) {
  const KeyMeaning m = MeaningOfKey(k.keysym);
  if (m.role == KeyRole::Help) {
    if (k.repeat == 0) askHelp_ = !askHelp_;
    return;
  }
  const bool ctrl = (k.keysym.mod & KMOD_CTRL) != 0;
  if (m.role == KeyRole::Break || (ctrl && k.keysym.sym == SDLK_c)) {
    // The game's own way out, before the game as in it.
    QuitNow(0);
  }
  if (m.role == KeyRole::Fullscreen || m.role == KeyRole::Screenshot ||
      m.role == KeyRole::RawScreenshot) {
    if (k.repeat == 0) HostAction(m.role);
    return;
  }
  if (const std::optional<AskKey> key = AskKeyOf(k.keysym)) PressAskKey(q, *key);
}

std::string SdlHost::AskWhoIsPlaying(std::vector<std::string> names, bool newPlayers) {
  return Ask(gq::AskWhoIsPlaying(std::move(names), newPlayers));
}

void SdlHost::AskNextIfDue() {
  if (!nextDue_) return;
  nextDue_ = false;
  StopRepeat(typematic_);
  FlushTrace(RealNow(), true);  // the trace up to the score screen can be read meanwhile
  // At the top, the hits and misses of the score screen stay in view below it.
  next_.last = Ask(AskNextPlayer(next_.names, next_.newPlayers, next_.last), PanelPlace::Top);
  next_.chosen(next_.last);
  stamp_ = EmulatedAt(schedule_, RealNow(), pc_.clock.now);
  // The answer is the key that starts the next game, recorded like any key.
  Push(" ");
}

std::string SdlHost::Ask(WhoIsPlaying q, PanelPlace place) {
  q.columns = QuestionColumns(q);
  for (;;) {
    std::vector<Panel> panels = {MakeQuestionPanel(q)};
    panels[0].place = place;
    if (askHelp_) panels.push_back(MakePanel(AskHelpText(q.newPlayers), PanelPlace::Bottom));
    const SessionPanels want = PanelsOf(session_, RealNow(), false);
    if (place != PanelPlace::Centre && !want.screen.heading.empty() && !askHelp_) {
      // Over a game's screen: who played it, where the screen says it.
      std::vector<PanelLine> lines;
      for (std::string& l : SplitAtDots(want.screen.heading)) lines.push_back({std::move(l), true});
      Panel heading = MakePanel(lines, PanelPlace::AtRow);
      heading.row = RowOfScreenLines(session_.screen);
      panels.push_back(std::move(heading));
    }
    if (!want.notice.empty()) panels.push_back(MakePanel({{want.notice}}, PanelPlace::Bottom));
    SetPanels(video_, std::move(panels));
    redraw_ = true;
    Present();
    if (q.answer) break;
    SDL_Event ev;
    EndOnSignal();
    if (SDL_WaitEventTimeout(&ev, CeilMillis(kIdleWake)) == 0) continue;
    switch (ev.type) {
      case SDL_QUIT:
        QuitNow(0);
      case SDL_KEYDOWN:
        AskKeyDown(q, ev.key);
        break;
      case SDL_TEXTINPUT:
        TypeAskText(q, ev.text.text, RealNow());
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (ev.button.button == SDL_BUTTON_LEFT) {
          ClickAskButton(q, PanelButtonUnder(video_, ev.button.x, ev.button.y));
        }
        break;
      case SDL_MOUSEMOTION:
        // The name under the pointer is lit, as the keys light it.
        if (const int b = PanelButtonUnder(video_, ev.motion.x, ev.motion.y); b >= 0 && !q.typing) {
          if (b == q.chosen) continue;
          q.chosen = b;
        } else {
          continue;
        }
        break;
      case SDL_CONTROLLERBUTTONDOWN:
        // A controller's pad and its south button choose a name too.
        switch (ev.cbutton.button) {
          case SDL_CONTROLLER_BUTTON_DPAD_UP:
            PressAskKey(q, AskKey::Up);
            break;
          case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            PressAskKey(q, AskKey::Down);
            break;
          case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            PressAskKey(q, AskKey::Left);
            break;
          case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            PressAskKey(q, AskKey::Right);
            break;
          case SDL_CONTROLLER_BUTTON_A:
            PressAskKey(q, AskKey::Enter);
            break;
          default:
            break;
        }
        HandleGamepadEvent(pads_, ev);
        break;
      case SDL_RENDER_DEVICE_RESET:
        ResetTextures(video_);
        break;
      default:
        HandleGamepadEvent(pads_, ev);
        break;
    }
  }
  // The game begins now: its clock starts from here, and the window shows what it draws.
  SetPanels(video_, {});
  panelsShown_ = SessionPanels{};
  pads_.pressed.clear();
  buttonHeld_ = false;
  schedule_.base = RealNow() - pc_.clock.now;
  return *q.answer;
}

// SDL's video subsystem on a display that can be seen. SDL falls back to drivers that show
// nothing (offscreen, dummy) when the real one fails; those only when asked for by name. A
// display that fails to answer is given a moment: a busy X server can refuse a connection.
void SdlHost::InitVideo() {
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0';
  };
  if (asked == nullptr && !set("DISPLAY") && !set("WAYLAND_DISPLAY")) {
    throw std::runtime_error(
        "no display: DISPLAY (or WAYLAND_DISPLAY) is not set; gorbel --headless --script FILE "
        "runs without one");
  }
  if (asked == nullptr || std::string_view(asked) == "x11") GuardX11Wakeups();
  std::string why;
  constexpr int kAttempts = 3;
  for (int attempt = 1;; ++attempt) {
    if (SDL_Init(SDL_INIT_VIDEO) == 0) {
      const std::string driver = SDL_GetCurrentVideoDriver();
      if ((driver != "offscreen" && driver != "dummy") || (asked != nullptr && driver == asked)) {
        return;
      }
      why = "no video driver but '" + driver + "', which shows nothing";
    } else {
      why = SDL_GetError();
    }
    SDL_Quit();
    if (attempt == kAttempts) throw std::runtime_error("no display available: " + why);
    SDL_Delay(200);
  }
}

SdlHost::~SdlHost() {
  if (!ended_ && statsWanted_) std::cerr << FormatStats(stats_) << "\n";
  Shutdown();
}

void SdlHost::DisplayLost(const std::string& why) {
  std::cerr << "gorbel: " << why << "; the run ends here"
            << (ended_ ? "" : ", and the game in progress ends as when the window is closed")
            << "\n";
  // After the end of the run (its error shown) only the files are left to finish.
  if (!ended_) {
    quitStamp_ = stamp_;
    recordingFailed_ = !RecordEnd(recorder_, *quitStamp_);
    Emit(pc_, trace_event::kExit).Int(trace_field::kStatus, kStatusDisplayLost);
  }
  if (options_.finishAtOnce) options_.finishAtOnce();
  std::cerr.flush();
}

void SdlHost::Shutdown() {
  if (!sdlUp_) return;
  CloseAudio(audio_);
  CloseGamepads(pads_);
  CloseVideo(video_);
  SDL_Quit();
  sdlUp_ = false;
}

void SdlHost::Push(std::string key) {
  RecordKey(recorder_, stamp_, key);
  PushKey(pc_.keyboard, std::move(key));
  inputArrived_ = true;
}

void SdlHost::TakeRepeats() {
  for (std::string key = TakeRepeat(typematic_, stamp_); !key.empty();
       key = TakeRepeat(typematic_, stamp_)) {
    Push(std::move(key));
  }
}

void SdlHost::HostAction(KeyRole role) {
  switch (role) {
    case KeyRole::Fullscreen:
      ToggleFullscreen(video_);
      redraw_ = true;
      return;
    case KeyRole::Screenshot:
    case KeyRole::RawScreenshot:
      SaveScreenshot(role == KeyRole::RawScreenshot);
      return;
    case KeyRole::Mute:
      ToggleMute();
      return;
    default:
      return;
  }
}

// Running or paused alike: the session says where the key goes.
void SdlHost::KeyDown(const SDL_KeyboardEvent& k) {
  if (k.repeat != 0) {
    textAllowed_ = false;
    return;
  }
  StopRepeat(typematic_);
  const KeyMeaning m = MeaningOfKey(k.keysym);
  const Outcome outcome = PressKey(session_, SessionKeyOf(m, k.keysym.scancode));
  // Only a key that goes to the game may type the character that follows it.
  textAllowed_ = outcome == Outcome::ToGame && m.role == KeyRole::Text;
  textKeyCode_ = textAllowed_ ? static_cast<int>(k.keysym.scancode) : -1;
  if (outcome == Outcome::HostAction) HostAction(m.role);
  if (outcome != Outcome::ToGame) {
    UpdatePanels();
    return;
  }
  switch (m.role) {
    case KeyRole::None:
    case KeyRole::Text:
      break;
    case KeyRole::Key:
      Push(m.key);
      StartRepeat(typematic_, k.keysym.scancode, m.key, stamp_);
      break;
    case KeyRole::Break:
      RecordBreak(recorder_, stamp_);
      PressBreak(pc_);
      inputArrived_ = true;
      break;
    default:
      break;
  }
}

void SdlHost::SaveScreenshot(bool raw) {
  Result<std::string> saved = Error{};
  if (raw) {
    saved = SaveGamePicture(options_.screenshotDir, pc_.screen);
  } else {
    int w = 0, h = 0;
    const std::vector<uint32_t> shown = ShownPicture(video_, w, h);
    saved = SavePicture(options_.screenshotDir, shown, w, h);
  }
  if (saved) {
    std::cerr << "gorbel: screenshot " << *saved << "\n";
    Notice(Fill(_("Picture saved: %s"), {*saved}));
  } else {
    std::cerr << "gorbel: " << saved.error() << "\n";
    Notice(Fill(_("No picture saved: %s"), {saved.error()}));
  }
}

void SdlHost::ToggleMute() {
  muted_ = !muted_;
  if (muted_) {
    SilenceAudio(audio_);
  } else if (options_.mute && !audioStarted_) {
    StartAudio(audio_);  // started with --mute: the sound card is opened only now
    audioStarted_ = true;
  }
  Notice(muted_ ? _("Sound off (M: sound on)") : _("Sound on (M: sound off)"));
}

void SdlHost::Notice(std::string text) {
  ShowNotice(session_, std::move(text), RealNow());
  UpdatePanels();
}

void SdlHost::ShowAnswer(const std::string& text) {
  ShowAnswerAfterMiss(session_, text, RealNow());
  UpdatePanels();
}

bool SdlHost::ButtonHeld() {
  buttonAsked_ = true;
  ReadButton(session_, RealNow());
  return buttonHeld_;
}

// The panels the window shows now; their textures are made again only when the text changes.
void SdlHost::UpdatePanels() {
  const bool controller = !pads_.controllers.empty() || !pads_.joysticks.empty();
  const SessionPanels want = PanelsOf(session_, RealNow(), controller);
  if (want == panelsShown_) return;
  panelsShown_ = want;
  std::vector<Panel> panels;
  if (want.joystick) panels.push_back(MakePanel(JoystickText(), PanelPlace::Top));
  if (!want.answer.empty()) panels.push_back(MakePanel({{want.answer, true}}, PanelPlace::Top));
  if (want.error) {
    // Away from the game's own message, which starts at the text cursor.
    const bool low = pc_.screen.cursorRow > kTextRows / 2;
    panels.push_back(
        MakePanel(ErrorText(errorDetail_), low ? PanelPlace::Top : PanelPlace::Bottom));
  }
  if (want.paused) {
    panels.push_back(MakePanel(want.help ? HelpText() : PausedText(), PanelPlace::Centre));
  }
  // The heading in the room the screen leaves; the lines under it at the top, over the name of
  // the game.
  if (!want.screen.heading.empty()) {
    std::vector<PanelLine> lines;
    for (std::string& l : SplitAtDots(want.screen.heading)) lines.push_back({std::move(l), true});
    Panel p = MakePanel(lines, PanelPlace::AtRow);
    p.row = RowOfScreenLines(session_.screen);
    panels.push_back(std::move(p));
  }
  if (!want.screen.lines.empty()) {
    std::vector<PanelLine> lines;
    for (const std::string& l : want.screen.lines) lines.push_back({l});
    panels.push_back(MakePanel(lines, PanelPlace::Top));
  }
  if (!want.notice.empty()) panels.push_back(MakePanel({{want.notice}}, PanelPlace::Bottom));
  SetPanels(video_, std::move(panels));
  redraw_ = true;
}

// The game stands still: nothing reaches it and its clock does not move. The schedule moves on
// by the time spent here, so the game goes on exactly where it stopped.
void SdlHost::HoldWhilePaused() {
  const Nanos from = RealNow();
  SilenceAudio(audio_);
  StopRepeat(typematic_);
  textAllowed_ = false;
  while (ClockHeld(session_)) {
    EndOnSignal();
    RestAudioIfQuiet(audio_, RealNow());
    UpdatePanels();
    // The trace is complete up to the pause before the pause is seen.
    FlushTrace(RealNow(), true);
    if (Dirty()) Present();
    SDL_Event ev;
    if (SDL_WaitEventTimeout(&ev, CeilMillis(kIdleWake)) != 0) Handle(ev);
  }
  schedule_.base += RealNow() - from;
  WakeAudio(audio_);
  UpdatePanels();
}

void SdlHost::Text(const char* text) {
  if (!textAllowed_) return;
  const std::string chars = PrintableText(text);
  for (char c : chars) Push(std::string(1, c));
  if (chars.size() == 1 && textKeyCode_ >= 0) StartRepeat(typematic_, textKeyCode_, chars, stamp_);
  textKeyCode_ = -1;
}

void SdlHost::Handle(const SDL_Event& ev) {
  switch (ev.type) {
    case SDL_QUIT:
      QuitNow(0);
    case SDL_KEYDOWN:
      KeyDown(ev.key);
      return;
    case SDL_KEYUP:
      StopRepeat(typematic_, ev.key.keysym.scancode);
      return;
    case SDL_TEXTINPUT:
      Text(ev.text.text);
      return;
    case SDL_MOUSEBUTTONDOWN:
      Click(session_);  // ends a pause
      return;
    case SDL_WINDOWEVENT:
      switch (ev.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
          // The player has gone elsewhere: the game waits for them.
          StopRepeat(typematic_);
          LoseFocus(session_);
          UpdatePanels();
          redraw_ = true;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
          redraw_ = true;
          break;
        default:
          break;
      }
      return;
    case SDL_RENDER_DEVICE_RESET:
      ResetTextures(video_);
      redraw_ = true;
      return;
    case SDL_RENDER_TARGETS_RESET:
      redraw_ = true;
      return;
    default:
      if (ClockHeld(session_)) {
        // A controller's button goes on as a click does; nothing reaches the game.
        HandleGamepadEvent(pads_, ev);
        if (ev.type == SDL_CONTROLLERBUTTONDOWN || ev.type == SDL_JOYBUTTONDOWN) {
          PressButton(session_);
        }
        return;
      }
      if (HandleGamepadEvent(pads_, ev) && ButtonPressed(pads_) != buttonHeld_) {
        buttonHeld_ = !buttonHeld_;
        RecordButton(recorder_, stamp_, buttonHeld_);
        inputArrived_ = true;
      }
      return;
  }
}

// Stops at a pause: what comes after it is the paused window's.
void SdlHost::EndOnSignal() {
  if (const int s = CaughtSignal()) {
    // Like a closed window, at the moment the signal is seen.
    QuitNow(StatusAfterSignal(s));
  }
}

void SdlHost::QuitNow(int status) {
  quitStamp_ = stamp_;
  throw ProgramEnd{status};
}

void SdlHost::Pump() {
  EndOnSignal();
  SDL_Event ev;
  while (!ClockHeld(session_) && SDL_PollEvent(&ev) != 0) Handle(ev);
}

void SdlHost::Present() {
  const Nanos start = RealNow();
  if (pc_.screen.version != shownVersion_) {
    shownVersion_ = pc_.screen.version;
    ShowPicture(video_, pc_.screen);
  } else {
    RedrawPicture(video_);
  }
  redraw_ = false;
  const Nanos end = RealNow();
  CountPresent(stats_, end - start);
  presentCost_ = (presentCost_ * 7 + (end - start)) / 8;
  nextPresent_ = start + video_.refreshPeriod;
}

void SdlHost::PresentIfDue(Nanos now, Nanos deadline) {
  if (!Dirty() || now < nextPresent_) return;
  // Only where it fits before the deadline: a present never makes the game late. A game that
  // runs behind anyway (a machine too slow for it) still gets a picture now and then.
  const Nanos needed = presentCost_ * 3 / 2 + kNanosPerMilli / 2;
  if (deadline - now < needed && now - nextPresent_ < kStarvedPicture) return;
  Present();
}

// The trace is written out now and then, so that it can be followed while the game runs.
void SdlHost::FlushTrace(Nanos now, bool always) {
  constexpr Nanos kTraceFlush = 100 * kNanosPerMilli;
  if (pc_.trace.out == nullptr || (!always && now - traceFlushed_ < kTraceFlush)) return;
  pc_.trace.out->flush();
  traceFlushed_ = now;
}

void SdlHost::SleepUntil(Nanos t) {
  stamp_ = t;
  const Nanos entered = RealNow();
  const bool caughtUp = CatchUp(schedule_, t, entered);
  Nanos deadline = Deadline(schedule_, t);
  UpdatePanels();
  Pump();
  if (ClockHeld(session_)) {
    HoldWhilePaused();
    deadline = Deadline(schedule_, t);
  }
  TakeRepeats();
  for (;;) {
    Nanos now = RealNow();
    PresentIfDue(now, deadline);
    now = RealNow();
    if (now >= deadline) break;
    Nanos wake = deadline;
    if (Dirty() && nextPresent_ > now) wake = std::min(wake, nextPresent_);
    if (wake - now > kPreciseStretch) {
      FlushTrace(now, false);
      SDL_Event ev;
      if (SDL_WaitEventTimeout(&ev, CeilMillis(wake - now - kPreciseStretch)) != 0) {
        Handle(ev);
        Pump();
      }
      if (ClockHeld(session_)) {
        HoldWhilePaused();
        deadline = Deadline(schedule_, t);
      }
    } else {
      SleepPreciselyUntil(wake);
      if (wake == deadline) break;
    }
  }
  CountSleep(stats_, t, deadline, entered, RealNow(), caughtUp);
  buttonAsked_ = false;
}

Nanos SdlHost::WaitForInput() {
  // Everything taken in from one wake-up enters the PC at the time returned.
  inputArrived_ = false;
  stamp_ = EmulatedAt(schedule_, RealNow(), pc_.clock.now);
  // The game read the button before it came to wait: it is in joystick mode all the while.
  const bool joystickWait = buttonAsked_;
  buttonAsked_ = false;
  AskNextIfDue();
  for (;;) {
    if (joystickWait) ReadButton(session_, RealNow());
    UpdatePanels();
    Pump();
    if (ClockHeld(session_)) {
      HoldWhilePaused();
      // Input taken in before the pause keeps its time (as recorded); else the time is now.
      if (!inputArrived_) stamp_ = EmulatedAt(schedule_, RealNow(), pc_.clock.now);
    }
    TakeRepeats();
    if (inputArrived_) {
      WakeAudio(audio_);
      return stamp_;
    }
    RestAudioIfQuiet(audio_, RealNow());
    if (Dirty()) Present();  // the game is idle: no reason to wait for the refresh
    FlushTrace(RealNow(), true);
    Nanos wait = kIdleWake;
    if (typematic_.held) wait = std::min(wait, Deadline(schedule_, typematic_.next) - RealNow());
    SDL_Event ev;
    const bool got = SDL_WaitEventTimeout(&ev, std::max(1, CeilMillis(wait))) != 0;
    stamp_ = EmulatedAt(schedule_, RealNow(), pc_.clock.now);
    if (got) Handle(ev);
  }
}

void SdlHost::StartTone(int hz, Nanos length) {
  if (!muted_) StartAudioTone(audio_, pc_.clock.now, hz, length);
}

void SdlHost::SilenceTone() {
  SilenceAudio(audio_);
}

void SdlHost::ShowBeforeClosing(const std::string& text) {
  Notice(text);
  Present();
  const Nanos until = RealNow() + kNoticeTime;
  while (CaughtSignal() == 0 && RealNow() < until) {
    SDL_Event ev;
    if (SDL_WaitEventTimeout(&ev, CeilMillis(kIdleWake)) != 0) {
      if (ev.type == SDL_QUIT || (ev.type == SDL_KEYDOWN && ev.key.repeat == 0)) return;
      if (ev.type == SDL_WINDOWEVENT) redraw_ = true;
    }
    UpdatePanels();
    if (Dirty()) Present();
  }
}

void SdlHost::WaitAfterError() {
  EndSession(session_, true);
  UpdatePanels();
  std::cerr << "gorbel: press a key or close the window to quit\n";
  Present();
  for (;;) {
    SDL_Event ev;
    // Woken now and then to see a signal, and for a notice that runs out.
    if (CaughtSignal() != 0) return;
    if (SDL_WaitEventTimeout(&ev, CeilMillis(kIdleWake)) == 0) {
      UpdatePanels();
      if (Dirty()) Present();
      continue;
    }
    switch (ev.type) {
      case SDL_QUIT:
        return;
      case SDL_KEYDOWN: {
        if (ev.key.repeat != 0) break;
        const KeyMeaning m = MeaningOfKey(ev.key.keysym);
        const Outcome outcome = PressKey(session_, SessionKeyOf(m, ev.key.keysym.scancode));
        if (outcome == Outcome::Quit) return;
        if (outcome == Outcome::HostAction) HostAction(m.role);
        break;
      }
      case SDL_WINDOWEVENT:
        if (ev.window.event == SDL_WINDOWEVENT_EXPOSED ||
            ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          redraw_ = true;
        }
        break;
      case SDL_CONTROLLERBUTTONDOWN:
        if (PressButton(session_) == Outcome::Quit) return;
        break;
      default:
        break;
    }
    UpdatePanels();
    if (Dirty()) Present();
  }
}

void SdlHost::ProgramEnded(int status, const char* error) {
  if (ended_) return;
  ended_ = true;
  EndSession(session_, false);
  (void)status;
  SilenceAudio(audio_);
  // A window closed ends the run at the moment the close came in. A program that ended by
  // itself did so after taking in everything up to now: its end is stamped just after, so that
  // a replay ends the same way (by the game, not by the script).
  recordingFailed_ = !RecordEnd(recorder_, quitStamp_.value_or(pc_.clock.now + 1)).ok();
  FlushTrace(RealNow(), true);  // the trace's end can be read while the error is shown
  if (error != nullptr && !quitStamp_) WaitAfterError();
  // What the run could not save is said in the window, not only after it has gone.
  if (options_.finishBeforeClosing) {
    if (const std::string unsaved = options_.finishBeforeClosing(); !unsaved.empty()) {
      ShowBeforeClosing(unsaved);
    }
  }
  if (statsWanted_) std::cerr << FormatStats(stats_) << "\n";
  Shutdown();
}

}  // namespace

std::unique_ptr<SdlWindowHost> OpenSdlHost(Pc& pc, const SdlOptions& options) {
  return std::make_unique<SdlHost>(pc, options);
}

}  // namespace gq
