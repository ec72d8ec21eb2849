#pragma once
// A class's roster, "players = Ana, Ben, Cai" in a settings file: the names the game offers to
// choose from. Names are compared by their keys (names/player_key.h) and kept as first written.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "names/name_check.h"

namespace gq {

// The names of a roster, separated by commas, each without the spaces around it; nullopt with
// why set when a name is refused (names/name_check.h), or two names are one player's (the same
// key: "Élodie" and "élodie"), naming both.
std::optional<std::vector<std::string>> ParseRoster(std::string_view text, std::string* why);
// The place on the roster of the name's player (the same key), or -1.
int PlaceOnRoster(const std::vector<std::string>& names, std::string_view name);
// Whether the name starts with the letters, as names are compared.
bool NameStartsWith(std::string_view name, std::string_view letters);
// The roster as a settings file writes it: "Ana, Ben, Cai".
std::string RosterText(const std::vector<std::string>& names);

}  // namespace gq
