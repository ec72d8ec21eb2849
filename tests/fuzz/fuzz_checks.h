#pragma once
// What the fuzz targets check, shared with the test that replays their corpora and the inputs
// they once failed on. Each returns an empty string when the input behaved: it loaded, or it
// ended with one of the game's messages and left the rest as the reader promises. Otherwise it
// says what went wrong. Crashes and out-of-bounds access are left to the sanitizers.
#include <cstddef>
#include <cstdint>
#include <string>

namespace gq::fuzz {

// A ScreenImage file through LoadScreenImageBytes, against the format's own rules.
std::string CheckScreenImage(const uint8_t* data, std::size_t size);

// A sprite data text: all sixteen blocks read with their counts, then each drawn with
// DrawSprite at a few places and in every mode.
std::string CheckSpriteData(const uint8_t* data, std::size_t size);

// A headless input script through ParseScript.
std::string CheckScript(const uint8_t* data, std::size_t size);

// Trace lines through ParseTraceLine and the practice record's GameRecorder: every game's counts
// stay whole numbers that fit together (found no more than asked, at once no more than found, a
// time for each find at most, no negative time).
std::string CheckTrace(const uint8_t* data, std::size_t size);

// A page's exported record (JSON lines) through RecordLinesFromText, and the page's stored games
// (a JSON array) through GamesFromJson: every game taken is one a game can hold (its counts
// bounded, its facts the game's), and a refusal names its line.
std::string CheckRecordLines(const uint8_t* data, std::size_t size);

// A settings file's text through ParseSettingsText, and its players line through ParseRoster:
// every refusal names the file and its line, and every name of a roster taken is one the name
// check takes, once.
std::string CheckSettings(const uint8_t* data, std::size_t size);

}  // namespace gq::fuzz
