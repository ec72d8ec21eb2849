// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// One run of the program whose script is written as it goes: its standard input is the script
// (`--script /dev/stdin`, read as a pipe grows), its standard output the trace (`--trace
// /dev/stdout`, a line at a time), its standard error kept in a file. The run is driven in
// steps: write the script's next lines, then Settle() until the program has taken them all and
// waits for more, the trace up to that moment read.
//
// That the program waits is seen from outside, with nothing added to it: every line written
// has left the pipe and the program sleeps reading the script (Linux's /proc/PID/syscall).
#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "result/result.h"

namespace gq::real_games {

class GameProcess {
 public:
  // Runs program with args; environment: this one's, with `setting` ("NAME=value") over it.
  static Result<std::unique_ptr<GameProcess>> Start(const std::string& program,
                                                    const std::vector<std::string>& args,
                                                    const std::vector<std::string>& setting);
  GameProcess(const GameProcess&) = delete;
  GameProcess& operator=(const GameProcess&) = delete;
  // A program still running is killed.
  ~GameProcess();

  // Writes a script line (its line end added).
  Status Write(std::string_view line);
  // Hands each trace line (without its end) to `line` until the program waits for the next
  // script line (true) or has ended (false).
  Result<bool> Settle(const std::function<void(std::string_view)>& line);
  // Ends the script, waits for the program's end and gives its exit status; its standard error
  // is in errors().
  Result<int> Finish(const std::function<void(std::string_view)>& line);
  const std::string& errors() const { return errors_; }

 private:
  GameProcess() = default;
  bool DrainTrace(const std::function<void(std::string_view)>& line);
  Result<bool> WaitsForScript();
  bool Reap();

  pid_t pid_ = -1;
  int script_ = -1;  // the script pipe's end we write
  int trace_ = -1;   // the trace pipe's end we read
  std::string errorFile_;
  std::string errors_;
  std::string pending_;     // a trace line not yet ended
  std::string pipeLink_;    // "pipe:[inode]" of the script pipe, as /proc names it
  int scriptFdThere_ = -1;  // the program's descriptor of the script, once seen
  bool ended_ = false;
  int status_ = 0;
};

}  // namespace gq::real_games
