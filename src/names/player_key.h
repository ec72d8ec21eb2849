// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A player's key: the one answer, everywhere, to "is this the same child?". Two names are one
// player when their keys are equal. The record keeps each game's key beside the name as written.
#include <string>
#include <string_view>

namespace gq {

// The name in Unicode's normal form C, its letters case-folded (full default folding, the same
// in every language: the game cannot know the child's, so "İlker" and "ilker" stay two names
// while "Straße" and "STRASSE" are one), invisible characters (zero-width spaces, the byte-order
// mark) left out, the spaces around it dropped and each run of spaces inside it made one. A name
// that is not UTF-8 (an old record's) is its own key, the spaces around it dropped.
std::string PlayerKey(std::string_view name);
inline bool SamePlayer(std::string_view a, std::string_view b) {
  return PlayerKey(a) == PlayerKey(b);
}

}  // namespace gq
