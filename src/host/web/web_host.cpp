#include "host/web/web_host.h"

#include <algorithm>
#include <cmath>

#include "host/common/script.h"
#include "host/web/web_bridge.h"
#include "platform/keyboard.h"
#include "platform/palette.h"
#include "platform/pc.h"
#include "platform/sound_input.h"

namespace gq {

namespace {

double ToMillis(Nanos t) {
  return static_cast<double>(t) / kNanosPerMilli;
}

}  // namespace

Nanos WebRealNow() {
  return static_cast<Nanos>(std::llround(gq_web_now() * kNanosPerMilli));
}

WebHost::WebHost(Pc& pc) : pc_(pc), pixels_(kScreenWidth * kScreenHeight) {
  const Nanos now = WebRealNow();
  schedule_.base = now - pc.clock.now;
  lastTurn_ = now;
  drawnAt_ = pc.clock.now;
}

void WebHost::Record(Nanos at, ScriptEventKind kind, const std::string& argument) {
  gq_web_input(ScriptEventLine({at, kind, argument, 0}).c_str());
}

void WebHost::ShowAnswer(const std::string& text) {
  gq_web_answer(text.c_str());
}

void WebHost::Notify(const std::string& text) {
  gq_web_notice(text.c_str());
}

void WebHost::RecordComment(const std::string& text) {
  gq_web_input(ScriptComment(text).c_str());
}

void WebHost::Deliver(Nanos at, const std::string& pcKey, bool fromButton) {
  const size_t before = pc_.keyboard.keys.size();
  Record(at, ScriptEventKind::Key, pcKey);
  PushKey(pc_.keyboard, pcKey);
  if (!fromButton) return;
  // A full buffer drops the key, as the PC does: its button then waits for the next turn.
  const bool dropped = pc_.keyboard.keys.size() == before;
  buttonKeys_.push_back({pcKey, dropped ? kDroppedKey : before});
}

bool WebHost::BufferEmptied() const {
  // Between two calls of the host the game only reads keys from the front of the buffer and
  // empties it; once empty it stays so. It was emptied when it holds fewer than were left
  // after the keys read.
  return pc_.keyboard.keys.size() + (pc_.keyboard.taken - takenMark_) < sizeMark_;
}

bool WebHost::ButtonKeysLost() const {
  const uint64_t read = pc_.keyboard.taken - takenMark_;
  return std::any_of(buttonKeys_.begin(), buttonKeys_.end(), [&](const ButtonKey& b) {
    return b.place == kDroppedKey || (b.place >= read && BufferEmptied());
  });
}

void WebHost::FollowButtonKeys(Nanos at) {
  if (buttonKeys_.empty()) return;
  // A key at place p was read when more than p keys were.
  const uint64_t read = pc_.keyboard.taken - takenMark_;
  const bool emptied = BufferEmptied();
  std::vector<ButtonKey> waiting;
  std::vector<std::string> again;
  for (ButtonKey& b : buttonKeys_) {
    if (b.place != kDroppedKey && b.place < read) {
      gq_web_button_taken();
    } else if (b.place == kDroppedKey || emptied) {
      if (gq_web_button_lost() != 0) again.push_back(b.key);
    } else {
      b.place -= read;
      waiting.push_back(b);
    }
  }
  buttonKeys_ = std::move(waiting);
  for (const std::string& key : again) Deliver(at, key, true);
  MarkBuffer();
}

void WebHost::MarkBuffer() {
  takenMark_ = pc_.keyboard.taken;
  sizeMark_ = pc_.keyboard.keys.size();
}

void WebHost::TakeInput(Nanos at) {
  FollowButtonKeys(at);
  for (int key = gq_web_take_key(); key != kWebNoKey; key = gq_web_take_key()) {
    if (key == kWebBreak) {
      Record(at, ScriptEventKind::Break);
      PressBreak(pc_);
      continue;
    }
    const bool fromButton = (key & kWebButtonKey) != 0;
    key &= ~kWebButtonKey;
    Deliver(at,
            key >= kWebExtendedKey ? ExtendedKey(key - kWebExtendedKey)
                                   : std::string(1, static_cast<char>(key)),
            fromButton);
  }
  MarkBuffer();
}

bool WebHost::PictureIsNew() const {
  return !noticedAny_ || pc_.screen.version != noticedVersion_;
}

void WebHost::NoticePicture(Nanos at) {
  if (!PictureIsNew()) return;
  noticedVersion_ = pc_.screen.version;
  noticedAny_ = true;
  handedAt_ = at;
  handedReal_ = WebRealNow();
  gq_web_picture(ToMillis(at), ToMillis(schedule_.base + at));
}

void WebHost::HandOverPicture(Nanos at) {
  if (!PictureIsNew()) return;
  // Running ahead of the clock, the game can put several pictures between two turns of the
  // page, and all but the last would never be seen (the lines of a shot stand for 20 ms). So
  // the one before, if it stood for a display frame or more, stays on the page for at least
  // three-quarters of that time, the game waiting for it, though never more than a display
  // frame past the new picture's own time.
  if (noticedAny_) {
    const Nanos now = WebRealNow();
    const Nanos stood = at - handedAt_;
    const Nanos missing = stood - (now - handedReal_);
    if (stood >= kDisplayFrame && missing >= kShortestPictureWait && missing * 4 >= stood) {
      const Nanos wait = std::min(missing, schedule_.base + at + kDisplayFrame - now);
      if (wait >= kShortestPictureWait) GiveTurn(wait);
    }
  }
  NoticePicture(at);
}

void WebHost::GiveTurn(Nanos wait) {
  gq_web_sleep(ToMillis(wait));
  lastTurn_ = WebRealNow();
}

void WebHost::SleepUntil(Nanos t) {
  // The game has already moved the clock to t: its picture is of the time before the wait.
  HandOverPicture(drawnAt_);
  drawnAt_ = t;
  sleptUntil_ = t;
  TakeInput(t);
  const Nanos now = WebRealNow();
  const Nanos wait = TimeUntilDue(schedule_, t, now);
  if (wait >= kShortestSleep) {
    GiveTurn(wait);
  } else if (now - lastTurn_ >= kLongestRun) {
    GiveTurn(0);
  } else {
    return;
  }
  TakeInput(t);
}

Nanos WebHost::WaitForInput() {
  HandOverPicture(pc_.clock.now);
  // A button's key thrown away unread is delivered again at once, though after the emptying
  // of the buffer, so that a replay delivers its first copy before that too.
  const bool again = ButtonKeysLost();
  if (!again && !gq_web_keys_waiting()) {
    gq_web_wait_input(ToMillis(kInputPoll));
    lastTurn_ = WebRealNow();
  }
  if (onNextPlayer && gq_web_next_player() != 0) onNextPlayer();
  // A replay delivers the keys of time t while the game sleeps until t: a key taken in this wait
  // is stamped later than the game's latest sleep, or a replay would give it to the game before
  // what the game did since (such as emptying its buffer).
  const bool later = again || pc_.clock.now <= sleptUntil_;
  const Nanos arrived = std::max(pc_.clock.now + (later ? 1 : 0), WebRealNow() - schedule_.base);
  drawnAt_ = arrived;
  TakeInput(arrived);
  return arrived;
}

void WebHost::StartTone(int hz, Nanos length) {
  gq_web_tone(hz, ToMillis(pc_.clock.now), ToMillis(length));
}

void WebHost::SilenceTone() {
  gq_web_silence(ToMillis(pc_.clock.now));
}

bool WebHost::ButtonHeld() {
  const bool held = gq_web_button_held() != 0;
  if (held != buttonHeld_) {
    Record(pc_.clock.now, held ? ScriptEventKind::ButtonDown : ScriptEventKind::ButtonUp);
  }
  buttonHeld_ = held;
  return held;
}

void WebHost::ProgramEnded(int status, const char* error) {
  NoticePicture(pc_.clock.now);
  gq_web_ended(status, error != nullptr ? error : "");
}

const uint32_t* WebHost::TakeFrame() {
  if (shownAny_ && pc_.screen.version == shownVersion_) return nullptr;
  ConvertToPixels(pc_.screen, pixels_, PixelFormat::Rgba8888);
  shownVersion_ = pc_.screen.version;
  shownAny_ = true;
  return pixels_.data();
}

}  // namespace gq
