// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/common/who_is_playing.h"

#include <algorithm>
#include <utility>

#include "i18n/translate.h"
#include "settings/roster.h"
#include "text/utf8.h"

namespace gq {
namespace {

// Counts code points by skipping UTF-8 continuation bytes (10xxxxxx): "Élodie" is 7 bytes but
// counts as 6. An accent written as a combining mark of its own counts separately.
int Characters(std::string_view text) {
  return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// The base letters of U+00C0..U+017F in lower case ("" for the two signs among them), so that
// the letter typed finds a name by its base letter: e finds Élodie, o Ömer, l Łukasz.
constexpr std::string_view kBaseLetters[] = {
    "a", "a", "a",  "a",  "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i",  "i",   // U+00C0
    "d", "n", "o",  "o",  "o", "o", "o",  "",  "o", "u", "u", "u", "u", "y", "th", "ss",  // U+00D0
    "a", "a", "a",  "a",  "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i",  "i",   // U+00E0
    "d", "n", "o",  "o",  "o", "o", "o",  "",  "o", "u", "u", "u", "u", "y", "th", "y",   // U+00F0
    "a", "a", "a",  "a",  "a", "a", "c",  "c", "c", "c", "c", "c", "c", "c", "d",  "d",   // U+0100
    "d", "d", "e",  "e",  "e", "e", "e",  "e", "e", "e", "e", "e", "g", "g", "g",  "g",   // U+0110
    "g", "g", "g",  "g",  "h", "h", "h",  "h", "i", "i", "i", "i", "i", "i", "i",  "i",   // U+0120
    "i", "i", "ij", "ij", "j", "j", "k",  "k", "k", "l", "l", "l", "l", "l", "l",  "l",   // U+0130
    "l", "l", "l",  "n",  "n", "n", "n",  "n", "n", "n", "n", "n", "o", "o", "o",  "o",   // U+0140
    "o", "o", "oe", "oe", "r", "r", "r",  "r", "r", "r", "s", "s", "s", "s", "s",  "s",   // U+0150
    "s", "s", "t",  "t",  "t", "t", "t",  "t", "u", "u", "u", "u", "u", "u", "u",  "u",   // U+0160
    "u", "u", "u",  "u",  "w", "w", "y",  "y", "y", "z", "z", "z", "z", "z", "z",  "s",   // U+0170
};
// The table is indexed by code minus this value, so an entry missing from a row would shift every
// letter after it. Example: ł is U+0142, index 130, the third entry of the U+0140 row, "l".
constexpr char32_t kFirstBaseLetter = 0xC0;

// The first name, from `from` on and round, that starts with `letters`, both as NameSearchKey has
// them; -1 when none does.
int NameStartingWith(const WhoIsPlaying& q, std::string_view letters, int from) {
  const std::string start = NameSearchKey(letters);
  // An empty key is a prefix of every name, so without this check blank input would light a name.
  if (start.empty()) return -1;
  const int n = static_cast<int>(q.names.size());
  for (int k = 0; k < n; ++k) {
    // `from` may be one past the last name: with 3 names, 3 wraps to 0. An empty roster never gets
    // here, so there is no division by zero.
    const int i = (from + k) % n;
    if (NameSearchKey(q.names[i]).starts_with(start)) return i;
  }
  return -1;
}

// Ends the typing with either an answer or a refusal. A refusal leaves the typing open with the
// text intact, so that the name can be corrected.
void Take(WhoIsPlaying& q) {
  const std::string_view typed = TrimmedName(q.typed);
  if (std::string why = WhyNotAPlayerName(typed); !why.empty()) {
    q.refusal = Fill(_("That name cannot be used: %s."), {why});
    return;
  }
  // A name of the roster typed again is the roster's, as it is written there.
  const int place = PlaceOnRoster(q.names, typed);
  q.answer = place >= 0 ? q.names[place] : std::string(typed);
}

// A name answers the question at once, while someone else only opens an empty typing field and
// leaves the answer unset. An index that is no button changes nothing.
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

std::string NameSearchKey(std::string_view name) {
  const std::string_view key = TrimmedName(name);
  std::string out;
  for (std::size_t i = 0; i < key.size();) {
    const std::size_t at = i;
    bool invalid = false;
    const char32_t code = NextUtf8(key, i, invalid);
    // é is 0xE9, index 41, which gives "e". Codes below 0xC0 wrap round to huge values here, as
    // the arithmetic is unsigned, and the conditions below turn them away.
    const std::size_t base = code - kFirstBaseLetter;
    if (!invalid && code >= kFirstBaseLetter && base < std::size(kBaseLetters) &&
        !kBaseLetters[base].empty()) {
      out += kBaseLetters[base];
    } else if (!invalid && code >= 'A' && code <= 'Z') {
      out += static_cast<char>(code - 'A' + 'a');
    } else {
      // Everything else keeps its bytes as they stand: lower case, digits, invalid bytes and the
      // two signs with an empty entry. Letters beyond the table are therefore matched with their
      // case.
      out.append(key.substr(at, i - at));
    }
  }
  return out;
}

WhoIsPlaying AskWhoIsPlaying(std::vector<std::string> names, bool newPlayers) {
  WhoIsPlaying q;
  q.names = std::move(names);
  q.newPlayers = newPlayers;
  return q;
}

WhoIsPlaying AskNextPlayer(std::vector<std::string> names, bool newPlayers, std::string_view last) {
  // With Ana and Ben on the roster, a last player Ben lights button 1; an unlisted Zoe is put in
  // front and lights button 0.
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
  if (IsSomeoneElse(q, button)) return _(kSomeoneElse.data());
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
        // The typed text stays behind here; Choose clears it when the typing is opened again.
        q.typing = false;
        q.refusal.clear();
        return;
      case AskKey::Backspace:
        // Removes one whole character: for é (C3 A9) the loop drops A9 and the line after it drops
        // the lead byte C3. Stopping halfway would leave broken UTF-8.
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
  // Any key in the list ends the search by letters, so the next letter starts a new one.
  q.search.clear();
  const int last = ButtonCount(q) - 1;
  const int columns = std::max(1, q.columns);
  switch (key) {
    case AskKey::Up:
      // Up stays put when there is no row above, whereas Down goes to the last button: with 7
      // buttons in 3 columns, Down from 5 lands on 6.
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
    // Text that would go over the limit is refused whole, never cut to fit.
    if (Characters(q.typed) + Characters(text) > kLongestPlayerName) {
      q.refusal = Fill(NGettext("A name is at most %d character.",
                                "A name is at most %d characters.", kLongestPlayerName),
                       {std::to_string(kLongestPlayerName)});
      return;
    }
    q.typed += text;
    return;
  }
  // The pause is measured from the latest letter, so steady typing can go on longer than the pause
  // in all. A space within a search is part of the name.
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
  // With Ana, Anton and Ben, "a" lights Ana, a second "a" starts behind her and lights Anton, and
  // a third wraps round to Ana.
  if (sameLetter && onName) found = NameStartingWith(q, text, q.chosen + 1);
  // Starting at the lit name keeps it while it still matches: after "a" lights Ana, "n" stays
  // there and "t" moves to Anton.
  if (found < 0) found = NameStartingWith(q, q.search, onName && goesOn ? q.chosen : 0);
  // When the longer search finds nothing, the new text is tried alone: "an" followed by "b" lights
  // Ben. If that fails too, the lit button stays.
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
  constexpr std::string_view kDot = " \u00B7 ";
  std::string line = Fill(_("Playing as %s"), {player});
  const std::string tables = TablesText(start.practice.tables);
  if (tables.empty()) {
    line.append(kDot).append(_("all tables"));
  } else {
    std::string list;
    int count = 1;
    for (char c : tables) {
      list += c == ',' ? std::string(", ") : std::string(1, c);
      // The count picks the singular or plural wording: "7,8" has one comma, so it counts 2 and is
      // listed as "7, 8".
      count += c == ',' ? 1 : 0;
    }
    line.append(kDot).append(Fill(NGettext("table %s", "tables %s", count), {list}));
  }
  if (start.practice.ops == PracticeOps::Multiply) line.append(kDot).append(_("multiplying only"));
  if (start.practice.ops == PracticeOps::Divide) line.append(kDot).append(_("dividing only"));
  if (start.adaptive) line.append(kDot).append(_("adaptive"));
  return line;
}

}  // namespace gq
