#include "host/web/web_host.h"

#include <algorithm>
#include <cmath>

#include "host/headless/script.h"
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
}

void WebHost::Record(Nanos at, const std::string& event) {
  const std::string line = FormatMillis(at) + " " + event;
  gq_web_input(line.c_str());
}

void WebHost::ShowAnswer(const std::string& text) {
  gq_web_answer(text.c_str());
}

void WebHost::Notify(const std::string& text) {
  gq_web_notice(text.c_str());
}

void WebHost::RecordComment(const std::string& text) {
  gq_web_input(("# " + text).c_str());
}

void WebHost::TakeInput(Nanos at) {
  for (int key = gq_web_take_key(); key != kWebNoKey; key = gq_web_take_key()) {
    if (key == kWebBreak) {
      Record(at, "break");
      PressBreak(pc_);
      continue;
    }
    const std::string pcKey = key >= kWebExtendedKey ? ExtendedKey(key - kWebExtendedKey)
                                                     : std::string(1, static_cast<char>(key));
    Record(at, "key " + KeyName(pcKey));
    PushKey(pc_.keyboard, pcKey);
  }
}

bool WebHost::PictureIsNew() const {
  return !noticedAny_ || pc_.screen.version != noticedVersion_;
}

void WebHost::NoticePicture() {
  if (!PictureIsNew()) return;
  noticedVersion_ = pc_.screen.version;
  noticedAny_ = true;
  handedAt_ = pc_.clock.now;
  handedReal_ = WebRealNow();
  gq_web_picture(ToMillis(pc_.clock.now));
}

void WebHost::HandOverPicture() {
  if (!PictureIsNew()) return;
  // Running ahead of the clock, the game can put several pictures between two turns of the
  // page, and all but the last would never be seen (the lines of a shot stand for 20 ms). So
  // the one before, if it stood for a display frame or more, stays on the page for at least
  // three-quarters of that time, the game waiting for it, though never past the new picture's
  // own time.
  if (noticedAny_) {
    const Nanos now = WebRealNow();
    const Nanos stood = pc_.clock.now - handedAt_;
    const Nanos missing = stood - (now - handedReal_);
    if (stood >= kDisplayFrame && missing >= kShortestPictureWait && missing * 4 >= stood) {
      const Nanos wait = std::min(missing, TimeUntilDue(schedule_, pc_.clock.now, now));
      if (wait >= kShortestPictureWait) GiveTurn(wait);
    }
  }
  NoticePicture();
}

void WebHost::GiveTurn(Nanos wait) {
  gq_web_sleep(ToMillis(wait));
  lastTurn_ = WebRealNow();
}

void WebHost::SleepUntil(Nanos t) {
  HandOverPicture();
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
  HandOverPicture();
  if (!gq_web_keys_waiting()) {
    gq_web_wait_input(ToMillis(kInputPoll));
    lastTurn_ = WebRealNow();
  }
  const Nanos arrived = std::max(pc_.clock.now, WebRealNow() - schedule_.base);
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
  if (held != buttonHeld_) Record(pc_.clock.now, held ? "button down" : "button up");
  buttonHeld_ = held;
  return held;
}

void WebHost::ProgramEnded(int status, const char* error) {
  NoticePicture();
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
