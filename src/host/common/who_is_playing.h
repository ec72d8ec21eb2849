// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The question the window asks before the title when a class's roster is set: one button a
// name, and "someone else" to type a new one when the roster allows it. Keys, the first letters
// of a name and clicks on the buttons, as plain state; the window draws it and feeds it input.
// Also the line that says who is playing and what ("Playing as Ana · tables 7, 8 · adaptive").
// No library of the outside world in here.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "i18n/translate.h"
#include "platform/clock.h"
#include "values/starting_values.h"

namespace gq {

// Letters typed within this long of each other spell the start of one name; after it a letter
// starts a new search.
inline constexpr Nanos kNameSearchPause = 1 * kNanosPerSecond;

struct WhoIsPlaying {
  std::vector<std::string> names;     // the roster, as written
  bool newPlayers = true;             // "someone else" is offered
  int columns = 1;                    // of the buttons as drawn (Up and Down move by a row)
  int chosen = 0;                     // the button lit: a name, or names.size() for someone else
  bool typing = false;                // a new name is being typed
  std::string typed;                  // the new name so far (UTF-8)
  std::string refusal;                // why the typed name cannot be taken, or ""
  std::string search;                 // the first letters typed so far
  Nanos searchedAt = 0;               // real time of the last of them
  std::optional<std::string> answer;  // the player, once chosen
};

WhoIsPlaying AskWhoIsPlaying(std::vector<std::string> names, bool newPlayers);
// The question again after a game's end: the last player's button lit, so that Enter (or a
// tap on it) plays on; a name typed before, not on the roster, comes first.
WhoIsPlaying AskNextPlayer(std::vector<std::string> names, bool newPlayers, std::string_view last);

// The buttons shown: the names, then someone else when offered.
// A name as the first letters typed are looked for in it (the page's type-ahead too): trimmed,
// in lower case, the accented Latin letters as their base letters (e finds Élodie, l Łukasz).
std::string NameSearchKey(std::string_view name);

int ButtonCount(const WhoIsPlaying& q);
inline bool IsSomeoneElse(const WhoIsPlaying& q, int button) {
  return q.newPlayers && button == static_cast<int>(q.names.size());
}
// The text of a button.
std::string ButtonText(const WhoIsPlaying& q, int button);
inline constexpr std::string_view kSomeoneElse = N_("Someone else");

enum class AskKey { Up, Down, Left, Right, Home, End, Enter, Escape, Backspace };

void PressAskKey(WhoIsPlaying& q, AskKey key);
// Text typed (UTF-8): while typing a new name, added to it (up to the longest name); else the
// first letters of a name, which light the first name that starts with them (the same letter
// again: the next such name); a space, when no letters are being typed, chooses as Enter does.
void TypeAskText(WhoIsPlaying& q, std::string_view text, Nanos now);
// A click or tap on a button (as ButtonCount counts them); in the typing, button 0 is "OK" and
// button 1 "Back".
void ClickAskButton(WhoIsPlaying& q, int button);

// "Playing as Ana · tables 7, 8 · adaptive": the player, the practice set (all tables, or
// which; multiplying or dividing only) and adaptive practice when on.
std::string PlayingAsLine(std::string_view player, const StartingValues& start);

}  // namespace gq
