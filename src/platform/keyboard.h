#pragma once
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace gq {

// The PC's type-ahead buffer holds 15 keys; a key typed into a full buffer is lost.
inline constexpr int kTypeAheadCapacity = 15;

// Key strings: one character for a key with a character code, or "\0" plus the scan code
// for a key without one. A pending Ctrl-Break is kept apart from the buffer.
struct Keyboard {
  std::deque<std::string> keys;
  bool breakPending = false;
  // Keys the game has read from the buffer: a host learns from it whether a key it pushed was
  // read or thrown away unread.
  uint64_t taken = 0;
};

void PushKey(Keyboard& k, std::string key);

// The key strings of the control keys the game itself reads.
inline constexpr std::string_view kCtrlCKey = "\x03";  // also what a Ctrl-Break gives PollKey
inline constexpr std::string_view kCtrlPKey = "\x10";  // the options menu, from title and scores

// Scan codes of the keys without a character code.
namespace scan {
inline constexpr int kF1 = 59;  // F1..F10 are 59..68
inline constexpr int kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kEnd = 79,
                     kDown = 80, kPgDn = 81, kIns = 82, kDel = 83;
}  // namespace scan

std::string ExtendedKey(int scanCode);

// Key names of scripts and recordings: a printable character stands for itself; "space",
// "enter", "esc", "backspace", "tab", "ctrl-a".."ctrl-z", "f1".."f10", "up", "down", "left",
// "right", "home", "end", "pgup", "pgdn", "ins", "del".
std::optional<std::string> KeyFromName(std::string_view name);
// The name of a key string, the reverse of KeyFromName; empty when the key has no name.
std::string KeyName(std::string_view key);

}  // namespace gq
