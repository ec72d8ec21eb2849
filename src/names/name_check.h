// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What makes a player's name acceptable: the one check for --player, the roster, the name typed
// in the window or on the page, and every name read from a file.
#include <string>
#include <string_view>

namespace gq {

// The longest name, in characters: it fits the title screen and the report's pages.
inline constexpr int kLongestPlayerName = 40;

// The name without the spaces (of any width) and tabs around it.
std::string_view TrimmedName(std::string_view name);

// Why the name cannot be a player's, or "": empty, longer than kLongestPlayerName characters,
// not valid UTF-8 text, holding a control character, a line or paragraph separator or a
// character that turns the direction of the text (a name is shown in messages, the window, the
// report and the page), or showing nothing (only invisible characters, no-break spaces or
// combining marks). The spaces around the name do not count.
std::string WhyNotAPlayerName(std::string_view name);

// The name as a message on a terminal may show it: a name the check takes as it is; in any
// other, each character the check refuses written as \xNN (a byte that is no UTF-8, a control
// character) or \u{NNNN}, and a long one cut after 60 characters ("...").
std::string ShownName(std::string_view name);

}  // namespace gq
