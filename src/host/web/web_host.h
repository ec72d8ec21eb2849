#pragma once
// The browser host: the game keeps to real time on the page's clock (real = base + emulated
// time), gives the page its turn whenever it waits, takes the keys the page queued, and hands
// each new picture to the page, each one to be seen.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/common/schedule.h"
#include "host/common/script.h"
#include "platform/host.h"

namespace gq {

struct Pc;

// Waits shorter than this are not slept: the game runs on up to that far ahead of the clock, so
// the page wakes about 12 times a second instead of at every 8 ms pass of the game (which is
// what costs the processor). Its pictures and tones come up to that much early, and the key it
// takes is taken at its own time, so that from what a player sees to what the key does is as
// long as ever.
inline constexpr Nanos kShortestSleep = 75 * kNanosPerMilli;
// A picture squeezed by less than this is not waited for (the browser's timers are coarser).
inline constexpr Nanos kShortestPictureWait = 1 * kNanosPerMilli;
// A picture that stands shorter than a frame of a 60 Hz display may be missed by it anyway, in the
// window too: it is not waited for.
inline constexpr Nanos kDisplayFrame = 16 * kNanosPerMilli;
// The longest the game keeps the processor without giving the page its turn.
inline constexpr Nanos kLongestRun = 12 * kNanosPerMilli;
// A wait for input looks at the gamepad this often, while the page has one.
inline constexpr Nanos kInputPoll = 16 * kNanosPerMilli;

class WebHost : public Host {
 public:
  explicit WebHost(Pc& pc);

  void SleepUntil(Nanos t) override;
  Nanos WaitForInput() override;
  void StartTone(int hz, Nanos length) override;
  void SilenceTone() override;
  bool ButtonHeld() override;
  void ProgramEnded(int status, const char* error) override;
  void ShowAnswer(const std::string& text) override;
  void Notify(const std::string& text) override;
  // Into the page's script of the run, among its input lines.
  void RecordComment(const std::string& text) override;

  // The picture as RGBA when it changed since the last call, else null.
  const uint32_t* TakeFrame();

  // Called in the wait for the key that starts a game once the page has chosen a class's next
  // child (another than who played), before the game goes on.
  std::function<void()> onNextPlayer;

 private:
  // Moves the keys the page queued into the type-ahead buffer, as arrived at emulated time at.
  void TakeInput(Nanos at);
  // Pushes a key into the buffer and records it; fromButton: a key of the page's buttons.
  void Deliver(Nanos at, const std::string& pcKey, bool fromButton);
  // The keys of the page's buttons are read by the game, not lost to its emptying the buffer
  // (after a hit, at a new round, on the score screen): each one the game threw away unread is
  // delivered again, while the page still wants it, until the game reads it.
  void FollowButtonKeys(Nanos at);
  // Notes what the buffer holds as the game goes on, for FollowButtonKeys.
  void MarkBuffer();
  // Whether the game has emptied the buffer since MarkBuffer.
  bool BufferEmptied() const;
  // Whether a key of the page's buttons has been thrown away unread since MarkBuffer.
  bool ButtonKeysLost() const;
  void GiveTurn(Nanos wait);
  // Whether the picture has changed since the page was last told.
  bool PictureIsNew() const;
  // Tells the page when the picture (of emulated time at) has changed since it was last told.
  void NoticePicture(Nanos at);
  // Tells the page of a new picture of emulated time at, first waiting while the one before has
  // not been shown for most of the time it stood.
  void HandOverPicture(Nanos at);
  // Tells the page an input event as a line of a headless script, so a run can be replayed.
  void Record(Nanos at, ScriptEventKind kind, const std::string& argument = {});

  Pc& pc_;
  Schedule schedule_;
  Nanos lastTurn_ = 0;
  Nanos drawnAt_ = 0;     // emulated time when the game last went on: that of its picture
  Nanos sleptUntil_ = -1;  // the end of the game's latest sleep (SleepUntil)
  Nanos handedAt_ = 0;    // emulated time of the picture last handed over
  Nanos handedReal_ = 0;  // and the real time it was handed over
  uint64_t shownVersion_ = 0;
  uint64_t noticedVersion_ = 0;
  bool noticedAny_ = false;
  bool shownAny_ = false;
  bool buttonHeld_ = false;
  std::vector<uint32_t> pixels_;

  static constexpr size_t kDroppedKey = static_cast<size_t>(-1);
  struct ButtonKey {
    std::string key;
    size_t place;  // in the buffer from its front, or kDroppedKey: the full buffer dropped it
  };
  std::vector<ButtonKey> buttonKeys_;  // delivered, not yet read, in the order delivered
  uint64_t takenMark_ = 0;             // pc.keyboard.taken and the buffer's size when the
  size_t sizeMark_ = 0;                // game last went on
};

// Real time in nanoseconds on the page's clock.
Nanos WebRealNow();

}  // namespace gq
