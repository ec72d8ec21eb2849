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
// not valid UTF-8 text, or holding a control character, a line or paragraph separator or a
// character that turns the direction of the text (a name is shown in messages, the window, the
// report and the page). The spaces around the name do not count. The one rule for --player, the
// roster and a name typed in the window or on the page.
std::string WhyNotAPlayerName(std::string_view name);
// The name without the spaces and tabs around it.
std::string_view TrimmedName(std::string_view name);

// The names of a roster, separated by commas, each without the spaces around it; nullopt with
// why set when a name is refused (empty, too long, not printable, or given twice).
std::optional<std::vector<std::string>> ParseRoster(std::string_view text, std::string* why);
// The place of the name on the roster as names are compared (case and the spaces around it
// aside), or -1.
int PlaceOnRoster(const std::vector<std::string>& names, std::string_view name);
// Whether the name starts with the letters, as names are compared.
bool NameStartsWith(std::string_view name, std::string_view letters);
// The roster as a settings file writes it: "Ana, Ben, Cai".
std::string RosterText(const std::vector<std::string>& names);

}  // namespace gq
