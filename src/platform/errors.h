#pragma once
#include <stdexcept>
#include <string>
#include <string_view>

namespace gq {

// The messages the emulated PC can end a program with.
inline constexpr std::string_view kIllegalFunctionCall = "Illegal function call";
inline constexpr std::string_view kOverflow = "Overflow";
inline constexpr std::string_view kFileNotFound = "File not found";
inline constexpr std::string_view kBadFileMode = "Bad file mode";
inline constexpr std::string_view kInputPastEnd = "Input past end";
inline constexpr std::string_view kDiskNotReady = "Disk not Ready";
inline constexpr std::string_view kDiskMediaError = "Disk Media Error";
inline constexpr std::string_view kBreak = "*Break";

// A run-time error: the program ends with `message` shown on the graphics screen.
// `location` is the stable "SSSS:OOOO" code printed after " at address " (empty for *Break,
// which the PC prints without one).
class RunTimeError : public std::runtime_error {
 public:
  RunTimeError(std::string_view message, std::string location, std::string detail = "")
      : std::runtime_error(std::string(message)),
        location_(std::move(location)),
        detail_(std::move(detail)) {}
  const std::string& location() const { return location_; }
  // What exactly was wrong, for standard error only (the screen shows the game's message).
  const std::string& detail() const { return detail_; }
  // The same in plain words for the person at the computer (which file, in which folder and
  // why), never shown on the game's screen; empty when there is none.
  const std::string& plain() const { return plain_; }
  void SetPlain(std::string plain) { plain_ = std::move(plain); }

 private:
  std::string location_;
  std::string detail_;
  std::string plain_;
};

// Raises the run-time error `message`; `where` names the operation that failed and gives the
// location code, so the same failure always prints the same address.
[[noreturn]] void RaiseError(std::string_view message, std::string_view where,
                             std::string detail = "");

// The location code for an operation name: four hex digits, a colon, four hex digits.
std::string LocationCode(std::string_view where);

// Thrown to end the program normally (ExitProgram, a closed window, the end of a script).
struct ProgramEnd {
  int status = 0;
};

}  // namespace gq
