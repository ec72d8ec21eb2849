// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/common/who_is_playing.h"

#include <algorithm>
#include <utility>

#include "settings/roster.h"

namespace gq {
namespace {

int Characters(std::string_view text) {
  return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// The first name, from `from` on and round, whose key starts with the key of `letters`; -1 when
// none does.
int NameStartingWith(const WhoIsPlaying& q, std::string_view letters, int from) {
  const int n = static_cast<int>(q.names.size());
  for (int k = 0; k < n; ++k) {
    const int i = (from + k) % n;
    if (NameStartsWith(q.names[i], letters)) return i;
  }
  return -1;
}

void Take(WhoIsPlaying& q) {
  const std::string_view typed = TrimmedName(q.typed);
  if (std::string why = WhyNotAPlayerName(typed); !why.empty()) {
    q.refusal = "That name cannot be used: " + why + ".";
    return;
  }
  // A name of the roster typed again is the roster's, as it is written there.
  const int place = PlaceOnRoster(q.names, typed);
  q.answer = place >= 0 ? q.names[place] : std::string(typed);
}

void Choose(WhoIsPlaying& q, int button) {
  if (IsSomeoneElse(q, button)) {
    q.chosen = button;
    q.typing = true;
    q.typed.clear();
    q.refusal.clear();
  } else if (button >= 0 && button < static_cast<int>(q.names.size())) {
    q.chosen = button;
    q.answer = q.names[button];
  }
}

}  // namespace

WhoIsPlaying AskWhoIsPlaying(std::vector<std::string> names, bool newPlayers) {
  WhoIsPlaying q;
  q.names = std::move(names);
  q.newPlayers = newPlayers;
  return q;
}

WhoIsPlaying AskNextPlayer(std::vector<std::string> names, bool newPlayers, std::string_view last) {
  int place = PlaceOnRoster(names, last);
  if (place < 0 && !last.empty()) {
    names.insert(names.begin(), std::string(last));
    place = 0;
  }
  WhoIsPlaying q = AskWhoIsPlaying(std::move(names), newPlayers);
  q.chosen = std::max(place, 0);
  return q;
}

int ButtonCount(const WhoIsPlaying& q) {
  return static_cast<int>(q.names.size()) + (q.newPlayers ? 1 : 0);
}

std::string ButtonText(const WhoIsPlaying& q, int button) {
  if (IsSomeoneElse(q, button)) return std::string(kSomeoneElse);
  return button >= 0 && button < static_cast<int>(q.names.size()) ? q.names[button] : "";
}

void PressAskKey(WhoIsPlaying& q, AskKey key) {
  if (q.answer) return;
  if (q.typing) {
    switch (key) {
      case AskKey::Enter:
        Take(q);
        return;
      case AskKey::Escape:
        q.typing = false;
        q.refusal.clear();
        return;
      case AskKey::Backspace:
        while (!q.typed.empty() && (static_cast<unsigned char>(q.typed.back()) & 0xC0) == 0x80) {
          q.typed.pop_back();
        }
        if (!q.typed.empty()) q.typed.pop_back();
        q.refusal.clear();
        return;
      default:
        return;
    }
  }
  q.search.clear();
  const int last = ButtonCount(q) - 1;
  const int columns = std::max(1, q.columns);
  switch (key) {
    case AskKey::Up:
      if (q.chosen - columns >= 0) q.chosen -= columns;
      return;
    case AskKey::Down:
      q.chosen = std::min(q.chosen + columns, last);
      return;
    case AskKey::Left:
      q.chosen = std::max(q.chosen - 1, 0);
      return;
    case AskKey::Right:
      q.chosen = std::min(q.chosen + 1, last);
      return;
    case AskKey::Home:
      q.chosen = 0;
      return;
    case AskKey::End:
      q.chosen = last;
      return;
    case AskKey::Enter:
      Choose(q, q.chosen);
      return;
    default:
      return;
  }
}

void TypeAskText(WhoIsPlaying& q, std::string_view text, Nanos now) {
  if (q.answer || text.empty()) return;
  if (q.typing) {
    q.refusal.clear();
    if (Characters(q.typed) + Characters(text) > kLongestPlayerName) {
      q.refusal = "A name is at most " + std::to_string(kLongestPlayerName) + " characters.";
      return;
    }
    q.typed += text;
    return;
  }
  const bool goesOn = !q.search.empty() && now - q.searchedAt < kNameSearchPause;
  if (text == " " && !goesOn) {
    // The space bar, the game's own key to go on, chooses as Enter does.
    Choose(q, q.chosen);
    return;
  }
  q.searchedAt = now;
  q.search = goesOn ? q.search + std::string(text) : std::string(text);
  const int n = static_cast<int>(q.names.size());
  const bool onName = q.chosen < n;
  // The same letter again goes on to the next name with it; the lit name stays while it still
  // starts with what was typed.
  const bool sameLetter =
      q.search.size() > text.size() &&
      std::all_of(q.search.begin(), q.search.end(), [&](char c) { return c == q.search[0]; });
  int found = -1;
  if (sameLetter && onName) found = NameStartingWith(q, text, q.chosen + 1);
  if (found < 0) found = NameStartingWith(q, q.search, onName && goesOn ? q.chosen : 0);
  if (found < 0 && goesOn) {
    q.search = std::string(text);
    found = NameStartingWith(q, q.search, 0);
  }
  if (found >= 0) q.chosen = found;
}

void ClickAskButton(WhoIsPlaying& q, int button) {
  if (q.answer) return;
  if (q.typing) {
    if (button == 0) Take(q);
    if (button == 1) PressAskKey(q, AskKey::Escape);
    return;
  }
  q.search.clear();
  Choose(q, button);
}

std::string PlayingAsLine(std::string_view player, const StartingValues& start) {
  std::string line = "Playing as " + std::string(player);
  const std::string tables = TablesText(start.practice.tables);
  if (tables.empty()) {
    line += " \u00B7 all tables";
  } else {
    std::string list;
    for (char c : tables) list += c == ',' ? std::string(", ") : std::string(1, c);
    line += (tables.size() == 1 ? " \u00B7 table " : " \u00B7 tables ") + list;
  }
  if (start.practice.ops == PracticeOps::Multiply) line += " \u00B7 multiplying only";
  if (start.practice.ops == PracticeOps::Divide) line += " \u00B7 dividing only";
  if (start.adaptive) line += " \u00B7 adaptive";
  return line;
}

}  // namespace gq
