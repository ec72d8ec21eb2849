/*
 * Fills the type-ahead buffer and translates between key names and key strings. Both directions
 * search the same two tables, one of character codes and one of scan codes, and work out the ctrl
 * and function keys by arithmetic. A change to one direction needs the same change in the other,
 * or a recorded name no longer gives back its key.
 */
#include "platform/keyboard.h"

#include <array>
#include <cctype>

namespace gq {

// When the buffer is full the new key is dropped and the waiting ones stay.
void PushKey(Keyboard& k, std::string key) {
  if (static_cast<int>(k.keys.size()) >= kTypeAheadCapacity) return;
  k.keys.push_back(std::move(key));
}

// The list form makes a string of two characters; a C string would end at the leading zero.
// KeyName recognises these keys by that length.
std::string ExtendedKey(int scanCode) {
  return std::string{'\0', static_cast<char>(scanCode)};
}

namespace {

struct NamedCode {
  std::string_view name;
  int code;
};

// KeyName looks here before its ctrl rule, so code 8 is "backspace" and not "ctrl-h".
constexpr std::array<NamedCode, 5> kCharacterNames = {{
    {"backspace", 8},
    {"tab", 9},
    {"enter", 13},
    {"esc", 27},
    {"space", 32},
}};

constexpr std::array<NamedCode, 10> kScanNames = {{
    {"home", scan::kHome},
    {"up", scan::kUp},
    {"pgup", scan::kPgUp},
    {"left", scan::kLeft},
    {"right", scan::kRight},
    {"end", scan::kEnd},
    {"down", scan::kDown},
    {"pgdn", scan::kPgDn},
    {"ins", scan::kIns},
    {"del", scan::kDel},
}};

constexpr int kFunctionKeys = 10;

}  // namespace

// A single character keeps its case; longer names match in either case.
std::optional<std::string> KeyFromName(std::string_view name) {
  if (name.size() == 1) {
    const auto c = static_cast<unsigned char>(name[0]);
    if (c >= 32 && c <= 126) return std::string(name);
    return std::nullopt;
  }
  std::string lower;
  for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));

  for (const NamedCode& n : kCharacterNames) {
    if (lower == n.name) return std::string(1, static_cast<char>(n.code));
  }
  for (const NamedCode& n : kScanNames) {
    if (lower == n.name) return ExtendedKey(n.code);
  }
  // "ctrl-c" gives 'c' - 'a' + 1 = 3.
  if (lower.size() == 6 && lower.starts_with("ctrl-") && lower[5] >= 'a' && lower[5] <= 'z') {
    return std::string(1, static_cast<char>(lower[5] - 'a' + 1));
  }
  if (lower.size() >= 2 && lower.size() <= 3 && lower[0] == 'f') {
    int n = 0;
    for (std::size_t i = 1; i < lower.size(); ++i) {
      if (!std::isdigit(static_cast<unsigned char>(lower[i]))) return std::nullopt;
      n = n * 10 + (lower[i] - '0');
    }
    // "f10" gives 59 + 10 - 1 = 68; "f0", "f01" and "f11" are refused.
    if (lower[1] != '0' && n >= 1 && n <= kFunctionKeys) return ExtendedKey(scan::kF1 + n - 1);
  }
  return std::nullopt;
}

std::string KeyName(std::string_view key) {
  if (key.size() == 1) {
    const auto c = static_cast<unsigned char>(key[0]);
    for (const NamedCode& n : kCharacterNames) {
      if (c == n.code) return std::string(n.name);
    }
    // Starts at 33 because 32 was already found above as "space".
    if (c >= 33 && c <= 126) return std::string(key);
    if (c >= 1 && c <= 26) return std::string("ctrl-") + static_cast<char>('a' + c - 1);
    return "";
  }
  if (key.size() == 2 && key[0] == '\0') {
    const auto code = static_cast<unsigned char>(key[1]);
    if (code >= scan::kF1 && code < scan::kF1 + kFunctionKeys) {
      // Appended rather than "f" + ..., which GCC 12 at -O3 warns about (-Wrestrict).
      std::string name = "f";
      name += std::to_string(code - scan::kF1 + 1);
      return name;
    }
    for (const NamedCode& n : kScanNames) {
      if (code == n.code) return std::string(n.name);
    }
  }
  return "";
}

}  // namespace gq
