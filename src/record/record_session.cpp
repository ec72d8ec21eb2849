#include "record/record_session.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "record/store_sqlite.h"
#include "trace_reader/trace_record.h"

namespace gq {
namespace {

// The events the record reads; the others (tones, ship steps) are not even parsed.
bool Wanted(std::string_view line) {
  const std::size_t at = line.find("\"ev\":\"");
  if (at == std::string_view::npos) return false;
  const std::string_view ev = line.substr(at + 6, line.find('"', at + 6) - (at + 6));
  return RecorderReads(ev);
}

}  // namespace

std::string DefaultHistoryPath() {
  const char* data = std::getenv("XDG_DATA_HOME");
  std::string base;
  if (data != nullptr && data[0] == '/') {
    base = data;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
      const passwd* pw = getpwuid(getuid());
      home = pw != nullptr ? pw->pw_dir : "/tmp";
    }
    base = std::string(home) + "/.local/share";
  }
  return base + "/gorbel-qex/history.sqlite";
}

std::string DefaultPlayerName() {
  if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_name[0] != '\0') {
    return pw->pw_name;
  }
  const char* user = std::getenv("USER");
  return user != nullptr && user[0] != '\0' ? user : "player";
}

PracticeRecording::PracticeRecording(std::string path, std::string player, std::ostream& messages,
                                     const HistoryOpening& how)
    : player_(std::move(player)), messages_(messages) {
  std::string notice;
  std::string error;
  store_ = HistoryStore::Open(path, &notice, &error, how);
  if (!notice.empty()) messages_ << "gorbel: " << notice << "\n";
  if (!store_) messages_ << "gorbel: " << error << "; the games of this run are not recorded\n";
}

PracticeRecording::~PracticeRecording() = default;

void PracticeRecording::Listen(Trace& trace) {
  if (!store_) return;
  trace.listeners.push_back([this](std::string_view line) { OnLine(line); });
}

void PracticeRecording::OnLine(std::string_view line) {
  if (!Wanted(line)) return;
  const std::optional<TraceRecord> event = ParseTraceLine(line);
  if (!event) return;
  recorder_.Feed(*event);
  if (!recorder_.InGame()) SavePending(false);
}

void PracticeRecording::SavePending(bool atEnd) {
  for (GameRecord& g : recorder_.TakeFinished()) pending_.push_back(std::move(g));
  if (pending_.empty() || !store_) return;
  std::size_t saved = 0;
  std::string error;
  while (saved < pending_.size() && store_->SaveGame(player_, pending_[saved], &error)) ++saved;
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(saved));
  if (pending_.empty()) return;
  messages_ << "gorbel: " << pending_.size() << (pending_.size() == 1 ? " game" : " games")
            << " could not be saved in the practice record " << store_->path() << ": " << error
            << (atEnd ? "; the games saved before are kept"
                      : "; saving is tried again after the next game")
            << "\n";
}

void PracticeRecording::Finish() {
  if (!store_) return;
  recorder_.EndOfProgram();
  SavePending(true);
}

}  // namespace gq
