#pragma once
// The command line of gorbel. Names and meanings are a contract for scripts and tools: add
// options, never rename them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gq {

struct CommandLine {
  bool help = false;
  bool version = false;
  bool headless = false;
  std::string script;
  std::optional<uint32_t> ticks;
  std::optional<int64_t> untilMs;
  std::string trace;
  std::string record;
  std::string data;
  int scale = 0;
  bool fullscreen = false;
  bool squareAspect = false;
  bool mute = false;
  std::string renderer;
};

// Parses the arguments (without the program name). On a bad command line returns nullopt and
// sets error to a one-line message.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args,
                                            std::string& error);

extern const char* const kUsage;

}  // namespace gq
