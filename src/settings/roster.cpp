/*
 * Turns the text of a roster into names and looks players up in the result. Parsing stops at the
 * first refused or repeated name and gives no partial list, so a caller has either the whole
 * roster or none. Names are compared by player key but stored and written as first typed.
 */
#include "settings/roster.h"

#include <map>

#include "names/player_key.h"

namespace gq {

std::optional<std::vector<std::string>> ParseRoster(std::string_view text, std::string* why) {
  std::vector<std::string> names;
  std::map<std::string, std::string> keys;  // each name by its key
  while (true) {
    const std::size_t comma = text.find(',');
    // Without a comma, npos makes substr take all the rest, so the last name needs no separate
    // case.
    const std::string_view name = TrimmedName(text.substr(0, comma));
    if (std::string refusal = WhyNotAPlayerName(name); !refusal.empty()) {
      if (why != nullptr) *why = std::move(refusal);
      return std::nullopt;
    }
    // A key already present leaves the map as it was, so before->second is the earlier spelling
    // for the message.
    const auto [before, added] = keys.emplace(PlayerKey(name), name);
    if (!added) {
      if (why != nullptr) {
        *why = before->second == name
                   ? "'" + std::string(name) + "' is given twice"
                   : "'" + before->second + "' and '" + std::string(name) +
                         "' are one player's name (names are compared without regard to case, "
                         "accents written either way and spaces)";
      }
      return std::nullopt;
    }
    names.emplace_back(name);
    if (comma == std::string_view::npos) return names;
    text.remove_prefix(comma + 1);
  }
}

int PlaceOnRoster(const std::vector<std::string>& names, std::string_view name) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (SamePlayer(names[i], name)) return static_cast<int>(i);
  }
  return -1;
}

bool NameStartsWith(std::string_view name, std::string_view letters) {
  const std::string start = PlayerKey(letters);
  // An empty key is a prefix of every name, so it is made to match none.
  return !start.empty() && PlayerKey(name).starts_with(start);
}

std::string RosterText(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

}  // namespace gq
