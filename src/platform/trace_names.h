#pragma once
// The names of the trace events and of their fields: the game emits them and its companions
// read them back. A contract with tests and outside tools: add names, never rename one.
#include <string_view>

namespace gq {

namespace trace_event {
inline constexpr std::string_view kAdvance = "advance";
inline constexpr std::string_view kAttack = "attack";
inline constexpr std::string_view kEnd = "end";
inline constexpr std::string_view kError = "error";
inline constexpr std::string_view kExit = "exit";
inline constexpr std::string_view kFire = "fire";
inline constexpr std::string_view kGame = "game";
inline constexpr std::string_view kHead = "head";
inline constexpr std::string_view kProblem = "problem";
inline constexpr std::string_view kQuit = "quit";
inline constexpr std::string_view kRound = "round";
inline constexpr std::string_view kScore = "score";
inline constexpr std::string_view kScreen = "screen";
inline constexpr std::string_view kSetting = "setting";
inline constexpr std::string_view kStartup = "startup";
inline constexpr std::string_view kTone = "tone";
inline constexpr std::string_view kWanted = "wanted";
}  // namespace trace_event

namespace trace_field {
inline constexpr std::string_view kAnswer = "answer";
inline constexpr std::string_view kBuilding = "building";
inline constexpr std::string_view kEndMinute = "endMinute";
inline constexpr std::string_view kFirst = "first";
inline constexpr std::string_view kFrame = "frame";
inline constexpr std::string_view kFreq = "freq";
inline constexpr std::string_view kHighHits = "highHits";
inline constexpr std::string_view kHighMisses = "highMisses";
inline constexpr std::string_view kHit = "hit";
inline constexpr std::string_view kHits = "hits";
inline constexpr std::string_view kJoystick = "joystick";
inline constexpr std::string_view kKind = "kind";
inline constexpr std::string_view kLane = "lane";
inline constexpr std::string_view kLowHits = "lowHits";
inline constexpr std::string_view kLowMisses = "lowMisses";
inline constexpr std::string_view kMessage = "message";
inline constexpr std::string_view kMinutes = "minutes";
inline constexpr std::string_view kMode = "mode";
inline constexpr std::string_view kMisses = "misses";
inline constexpr std::string_view kN = "n";
inline constexpr std::string_view kName = "name";
inline constexpr std::string_view kOp = "op";
inline constexpr std::string_view kOps = "ops";
inline constexpr std::string_view kRange = "range";
inline constexpr std::string_view kReason = "reason";
inline constexpr std::string_view kSecond = "second";
inline constexpr std::string_view kSeed = "seed";
inline constexpr std::string_view kSkill = "skill";
inline constexpr std::string_view kStartSecond = "startSecond";
inline constexpr std::string_view kStatus = "status";
inline constexpr std::string_view kStep = "step";
inline constexpr std::string_view kTables = "tables";
inline constexpr std::string_view kUnits = "units";
inline constexpr std::string_view kValue = "value";
inline constexpr std::string_view kWanted = "wanted";
}  // namespace trace_field

// The "name" of a "setting" event: the options menu's settings, as the game calls them.
namespace trace_setting {
inline constexpr std::string_view kJoystickControl = "joystickControl";
inline constexpr std::string_view kProblemRange = "problemRange";
inline constexpr std::string_view kRunTimeMinutes = "runTimeMinutes";
inline constexpr std::string_view kSkillLevel = "skillLevel";
}  // namespace trace_setting

// The "name" of a "screen" event and the "mode" of a "startup" event the companions look for.
namespace trace_screen {
inline constexpr std::string_view kPlay = "play";
}  // namespace trace_screen
namespace trace_mode {
inline constexpr std::string_view kAdaptive = "adaptive";
}  // namespace trace_mode

}  // namespace gq
