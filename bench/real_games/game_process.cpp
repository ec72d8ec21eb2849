// SPDX-License-Identifier: GPL-2.0-or-later
#include "bench/real_games/game_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

// Runs the game program as a child process and keeps it in step with a script written as it goes.
// Start connects two pipes and an error file to the program; the caller then alternates Write and
// Settle, which hands on trace lines until the program sleeps in a read of the emptied script pipe
// or has ended. Finish closes the script and collects the exit status. Unfinished trace lines stay
// in pending_ between calls, and Reap notes the end in ended_, so that the process is waited for
// once.
extern char** environ;

namespace gq::real_games {
namespace {

// A step of the game takes microseconds; a program busy this long is stuck (a record another
// program holds locked, say).
constexpr std::chrono::seconds kLongestStep{60};

std::string SystemError(const std::string& what) {
  return what + ": " + std::strerror(errno);
}

// The environment of this program with `setting` over it.
std::vector<std::string> Environment(const std::vector<std::string>& setting) {
  std::vector<std::string> out;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    const std::string_view name = entry.substr(0, entry.find('='));
    bool replaced = false;
    // Names are compared whole: a setting "TZ=UTC" drops an inherited "TZ=..." but leaves
    // "TZDIR=..." in place.
    for (const std::string& s : setting) replaced = replaced || s.substr(0, s.find('=')) == name;
    if (!replaced) out.emplace_back(entry);
  }
  out.insert(out.end(), setting.begin(), setting.end());
  return out;
}

// The pointers lead into `strings`, which must stay alive and unchanged until execve; the closing
// null is the end mark execve needs.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

Result<std::unique_ptr<GameProcess>> GameProcess::Start(const std::string& program,
                                                        const std::vector<std::string>& args,
                                                        const std::vector<std::string>& setting) {
  std::unique_ptr<GameProcess> p(new GameProcess());
  int script[2], trace[2];
  // Close-on-exec keeps the pipes' original descriptors out of the program; the dup2 copies on 0,
  // 1 and 2 do not carry the flag. If the program inherited the script's write end, it would never
  // see the script end.
  if (::pipe2(script, O_CLOEXEC) != 0) return Error{SystemError("cannot make a pipe")};
  if (::pipe2(trace, O_CLOEXEC) != 0) {
    ::close(script[0]);
    ::close(script[1]);
    return Error{SystemError("cannot make a pipe")};
  }
  p->script_ = script[1];
  p->trace_ = trace[0];
  struct stat st {};
  ::fstat(script[0], &st);
  p->pipeLink_ = "pipe:[" + std::to_string(st.st_ino) + "]";
  char errorName[] = "/tmp/gorbel-real-game-XXXXXX";
  const int errorFd = ::mkostemp(errorName, O_CLOEXEC);
  if (errorFd < 0) return Error{SystemError("cannot make a file for the program's messages")};
  p->errorFile_ = errorName;

  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> envp = Environment(setting);
  std::vector<char*> argPointers = Pointers(argv), envPointers = Pointers(envp);
  const pid_t parent = ::getpid();
  p->pid_ = ::fork();
  if (p->pid_ < 0) return Error{SystemError("cannot start " + program)};
  if (p->pid_ == 0) {
    // The run ends with whoever drives it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // A driver that died before the prctl took effect sends no signal any more; the changed parent
    // pid gives that away.
    if (::getppid() != parent) ::_exit(127);
    ::dup2(script[0], 0);
    ::dup2(trace[1], 1);
    ::dup2(errorFd, 2);
    ::execve(program.c_str(), argPointers.data(), envPointers.data());
    // A failed exec looks to the driver like a run that ended with status 127, its reason in the
    // error file and so in errors_.
    const std::string message = "cannot run " + program + ": " + std::strerror(errno) + "\n";
    (void)!::write(2, message.data(), message.size());
    ::_exit(127);
  }
  ::close(script[0]);
  ::close(trace[1]);
  ::close(errorFd);
  ::fcntl(p->trace_, F_SETFL, ::fcntl(p->trace_, F_GETFL) | O_NONBLOCK);
  return p;
}

GameProcess::~GameProcess() {
  if (script_ >= 0) ::close(script_);
  if (trace_ >= 0) ::close(trace_);
  // Once reaped, the pid may belong to another process, so an ended run must not be signalled.
  if (pid_ > 0 && !ended_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (!errorFile_.empty()) ::unlink(errorFile_.c_str());
}

Status GameProcess::Write(std::string_view line) {
  std::string text(line);
  text += '\n';
  std::string_view rest = text;
  // One write may take only part of the text; the loop sends the rest.
  while (!rest.empty()) {
    const ssize_t n = ::write(script_, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Error{SystemError("cannot write the script")};
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

// Reads what the trace pipe holds; false at its end.
bool GameProcess::DrainTrace(const std::function<void(std::string_view)>& line) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(trace_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return true;  // nothing more now
    if (n == 0) return false;
    // Reads break off anywhere: after "ab\ncd" the line "ab" is handed on and "cd" waits here for
    // its end.
    pending_.append(buffer, static_cast<std::size_t>(n));
    std::size_t start = 0;
    for (std::size_t end; (end = pending_.find('\n', start)) != std::string::npos;
         start = end + 1) {
      line(std::string_view(pending_).substr(start, end - start));
    }
    // The views handed out point into pending_, so the erase waits until the loop is done, and a
    // callback must copy what it wants to keep.
    pending_.erase(0, start);
  }
}

// Every line written has left the pipe, and the program sleeps in a read of the script.
Result<bool> GameProcess::WaitsForScript() {
  int unread = 0;
  // A reader about to wake can still show as sleeping while bytes lie in the pipe, so an empty
  // pipe is required as well.
  if (::ioctl(script_, FIONREAD, &unread) != 0 || unread != 0) return false;
  const std::string proc = "/proc/" + std::to_string(pid_);
  std::ifstream in(proc + "/syscall");
  if (!in) return Error{SystemError("cannot read " + proc + "/syscall")};
  long number = -1;
  std::string fdText;
  // "running" while it runs; the call's number and arguments while it sleeps in one.
  if (!(in >> number >> fdText) || number != SYS_read) return false;
  // The first argument is printed in hexadecimal, "0x3" for descriptor 3. It need not be 0, since
  // opening /dev/stdin gives the program a new descriptor.
  const int fd = static_cast<int>(std::strtol(fdText.c_str(), nullptr, 16));
  if (fd == scriptFdThere_) return true;
  char link[64] = {};
  const std::string fdPath = proc + "/fd/" + std::to_string(fd);
  const ssize_t n = ::readlink(fdPath.c_str(), link, sizeof link - 1);
  // A read of something else, such as a data file, does not count as waiting for the script.
  if (n <= 0 || std::string_view(link, static_cast<std::size_t>(n)) != pipeLink_) return false;
  scriptFdThere_ = fd;
  return true;
}

bool GameProcess::Reap() {
  if (ended_) return true;
  int status = 0;
  if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
  ended_ = true;
  // An end by signal is told as a shell does: SIGKILL (9) gives 137.
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::ifstream in(errorFile_);
  std::ostringstream text;
  text << in.rdbuf();
  errors_ = text.str();
  return true;
}

Result<bool> GameProcess::Settle(const std::function<void(std::string_view)>& line) {
  // The limit runs over the whole call; trace lines arriving meanwhile do not extend it.
  const auto since = std::chrono::steady_clock::now();
  for (int idle = 0;; ++idle) {
    if (!DrainTrace(line) || Reap()) {
      // Ending: what is left of the trace, then the program's status.
      for (bool open = true; open || !Reap();) {
        // Once the trace has ended it is not read again; the loop then goes on only until Reap
        // succeeds.
        open = open && DrainTrace(line);
        if (open || !ended_) std::this_thread::sleep_for(std::chrono::microseconds(100));
      }
      return false;
    }
    const Result<bool> waits = WaitsForScript();
    if (!waits) return Error{waits.error()};
    if (*waits) {
      DrainTrace(line);  // the lines written before it began to wait
      return true;
    }
    if (std::chrono::steady_clock::now() - since > kLongestStep) {
      return Error{"the program neither waits for its script nor ends"};
    }
    // Short waits first: a step of the game takes microseconds.
    std::this_thread::sleep_for(std::chrono::microseconds(idle < 50 ? 5 : 200));
  }
}

// May also follow a Settle that returned false: the trace reads as ended again and Reap answers
// from ended_.
Result<int> GameProcess::Finish(const std::function<void(std::string_view)>& line) {
  if (script_ >= 0) {
    ::close(script_);
    // Keeps the destructor, or a second Finish, from closing a descriptor number that may be in
    // use again.
    script_ = -1;
  }
  // Until the trace has ended and the program with it.
  for (bool open = true; open || !Reap();) {
    open = open && DrainTrace(line);
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  return status_;
}

}  // namespace gq::real_games
