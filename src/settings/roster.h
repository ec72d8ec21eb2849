#pragma once
// A class's roster, "players = Ana, Ben, Cai" in a settings file: the names the game offers to
// choose from. Names are compared without regard to case or to the spaces around them, and
// kept as first written.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gq {

// The longest name, in characters: it fits the title screen and the report's pages.
inline constexpr int kLongestPlayerName = 40;

// Why the name cannot be a player's, or "": empty, longer than kLongestPlayerName characters,
// not UTF-8 text, or holding a control character.
std::string WhyNotAPlayerName(std::string_view name);

// The names of a roster, separated by commas, each without the spaces around it; nullopt with
// why set when a name is refused (empty, too long, not printable, or given twice).
std::optional<std::vector<std::string>> ParseRoster(std::string_view text, std::string* why);
// The roster as a settings file writes it: "Ana, Ben, Cai".
std::string RosterText(const std::vector<std::string>& names);

}  // namespace gq
