#include "record/record_session.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "i18n/translate.h"
#include "names/player_key.h"
#include "platform/trace_names.h"
#include "record/store_sqlite.h"
#include "trace_reader/trace_record.h"

namespace gq {
namespace {

// The events the record reads; the others (tones, ship steps) are not even parsed.
bool Wanted(std::string_view line) {
  return RecorderReads(TraceLineEvent(line));
}

}  // namespace

std::string DefaultHistoryPath() {
  const char* data = std::getenv("XDG_DATA_HOME");
  std::string base;
  // A relative or empty XDG_DATA_HOME is ignored. With /data the result is
  // /data/gorbel-qex/history.sqlite; with it unset and HOME=/home/ann it is
  // /home/ann/.local/share/gorbel-qex/history.sqlite.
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

namespace {

// A save waits this long for another program writing the record, then is tried again later.
constexpr int kSaveBusyMs = 250;
// How soon a record that could not be opened, or a game that could not be saved, is tried again.
constexpr std::chrono::milliseconds kRetry{2000};
// At the end of the program, how long the last saves are tried for, and how often.
constexpr std::chrono::milliseconds kFinishWait{5000};
constexpr std::chrono::milliseconds kFinishRetry{200};

// Replaces whatever busy timeout the caller chose, since here the retry loop in Work does the long
// waiting.
HistoryOpening WithShortWaits(HistoryOpening how) {
  how.busyTimeoutMs = kSaveBusyMs;
  return how;
}

// Another program keeps the record busy or locked: trying again later may work.
bool Busy(const std::string& error) {
  // Searches within the text because HistoryStore::Open wraps the reason in a longer sentence.
  // These words must match the messages made where the error arises; otherwise a busy record
  // counts as a final failure in Work and its pending games are dropped.
  return error.find("another program kept it busy") != std::string::npos ||
         error.find("another program keeps it locked") != std::string::npos;
}

std::string Games(std::size_t n) {
  return std::to_string(n) + (n == 1 ? " game" : " games");
}

}  // namespace

// worker_ is the last member declared, so the thread starts only after the fields Work uses are
// built.
PracticeRecording::PracticeRecording(std::string path, std::string player, std::ostream& messages,
                                     const HistoryOpening& how)
    : path_(std::move(path)),
      player_(std::move(player)),
      how_(WithShortWaits(how)),
      messages_(messages),
      worker_([this] { Work(); }) {}

// After Finish the thread is already joined and this does nothing more. Without Finish, games
// already queued are still tried, but one in progress is not taken from recorder_.
PracticeRecording::~PracticeRecording() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    finishing_ = true;
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void PracticeRecording::Unsaved(std::size_t games, const std::string& why) {
  savesFailed_ = true;
  // In short for the window: the reason without the record's path said before it.
  std::string reason = why;
  if (const std::size_t at = reason.rfind(": ");
      at != std::string::npos && reason.starts_with("the practice record")) {
    reason = reason.substr(at + 2);
  }
  unsaved_ = Fill(NGettext("%d game could not be saved in the practice record: %s.",
                           "%d games could not be saved in the practice record: %s.", games),
                  {std::to_string(games), reason});
}

std::string PracticeRecording::UnsavedNotice() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return unsaved_;
}

bool PracticeRecording::recording() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return !failed_;
}

void PracticeRecording::Listen(Trace& trace) {
  trace.listeners.push_back([this](std::string_view line) { OnLine(line); });
}

// Called with mutex_ held, which guards notices_. An empty notice means the text goes to the
// message stream only.
void PracticeRecording::Say(const std::string& message, const std::string& notice) {
  messages_ << "gorbel: " << message << "\n";
  messages_.flush();
  if (!notice.empty()) {
    notices_.push_back(notice);
    hasNotices_ = true;
  }
}

void PracticeRecording::OnLine(std::string_view line) {
  if (hasNotices_) {
    std::vector<std::string> notices;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      notices.swap(notices_);
      hasNotices_ = false;
    }
    if (notice_) {
      for (const std::string& n : notices) notice_(n);
    }
  }
  if (!Wanted(line)) return;
  const std::optional<TraceRecord> event = ParseTraceLine(line);
  if (!event) return;
  if (!screenSeen_ && event->ev == trace_event::kScreen) {
    // The first screen is up: the record is opened now, beside the game.
    screenSeen_ = true;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      start_ = true;
    }
    wake_.notify_all();
  }
  const bool wasInGame = recorder_.InGame();
  recorder_.Feed(*event);
  if (!wasInGame && recorder_.InGame()) {
    // A new game: what was deleted of the player before it (--forget) is looked for now, so that
    // only the games played before the deletion are left unsaved.
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      checkForgotten_ = true;
    }
    wake_.notify_all();
  }
  if (recorder_.InGame()) return;
  std::vector<GameRecord> games = recorder_.TakeFinished();
  if (games.empty()) return;
  Hand(std::move(games));
}

void PracticeRecording::Hand(std::vector<GameRecord> games) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    for (GameRecord& g : games) pending_.push_back({player_, std::move(g)});
  }
  wake_.notify_all();
}

bool PracticeRecording::Finish() {
  recorder_.EndOfProgram();
  std::vector<GameRecord> games = recorder_.TakeFinished();
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    for (GameRecord& g : games) pending_.push_back({player_, std::move(g)});
    finishing_ = true;
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
  const std::lock_guard<std::mutex> lock(mutex_);
  return !savesFailed_;
}

int PracticeRecording::PlayersGames(std::unique_lock<std::mutex>& lock) {
  lock.unlock();
  const Result<std::vector<PlayerSummary>> players = store_->Players();
  lock.lock();
  if (!players) return -1;
  int games = 0;
  const std::string key = PlayerKey(player_);
  for (const PlayerSummary& p : *players) {
    if (p.key == key) games = p.games;
  }
  return games;
}

void PracticeRecording::CheckForgotten(std::unique_lock<std::mutex>& lock) {
  checkForgotten_ = false;
  const int games = PlayersGames(lock);
  if (games < 0) return;
  if (knownGames_ >= 0 && games < knownGames_) {
    // Deleted meanwhile (gorbel report --forget): the games played before are not saved.
    // Only this child's games: a child played before in the same run keeps theirs.
    const std::size_t theirs = std::erase_if(
        pending_, [&](const Ended& e) { return SamePlayer(e.player, player_); });
    if (theirs > 0) {
      Say("the practice record of " + player_ + " in " + path_ +
              " was deleted while this run played; " + Games(theirs) + " played before that " +
              (theirs == 1 ? "is" : "are") + " not saved",
          Fill(_("The practice record of %s was deleted: the game is not saved."), {player_}));
    }
  }
  knownGames_ = games;
}

bool PracticeRecording::SaveEnded() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!start_) return pending_.empty();
  saved_.wait_for(lock, kFinishWait, [&] { return pending_.empty() || failed_; });
  return pending_.empty() && !failed_;
}

void PracticeRecording::SetPlayer(std::string player) {
  const std::lock_guard<std::mutex> lock(mutex_);
  player_ = std::move(player);
  knownGames_ = -1;  // the next child's games are counted afresh before anything is judged
  checkForgotten_ = true;
}

bool PracticeRecording::SavePending(std::unique_lock<std::mutex>& lock) {
  if (knownGames_ != 0) CheckForgotten(lock);
  bool any = false;
  while (!pending_.empty()) {
    const Ended ended = pending_.front();
    lock.unlock();
    const Status saved = store_->SaveGame(ended.player, ended.game);
    lock.lock();
    if (!saved) {
      const std::string& error = saved.error();
      if (error != lastFailure_ && !finishing_) {
        Say(Games(pending_.size()) + " could not be saved in the practice record " + path_ +
                " yet: " + error + "; saving is tried again in a moment",
            Fill(_("The game could not be saved in the practice record yet (%s); it is tried "
                   "again."),
                 {error}));
      }
      lastFailure_ = error;
      return false;
    }
    pending_.erase(pending_.begin());
    if (ended.player == player_ && knownGames_ >= 0) ++knownGames_;
    any = true;
    if (!lastFailure_.empty()) savedLate_ = true;
  }
  if (any && afterSaves_) {
    lock.unlock();
    afterSaves_(*store_);
    lock.lock();
  }
  saved_.notify_all();
  return true;
}

void PracticeRecording::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  wake_.wait(lock, [&] { return start_ || finishing_; });
  // A run that ended before its first screen, without a game, leaves the record alone.
  if (!start_ && pending_.empty()) return;
  std::chrono::steady_clock::time_point deadline{};
  bool toldBusy = false;
  while (true) {
    if (!store_ && !failed_) {
      lock.unlock();
      std::string notice;
      // The check of a large record takes a while: a program ending without a game to save
      // does not wait for it.
      HistoryOpening how = how_;
      how.stop = [this] {
        const std::lock_guard<std::mutex> guard(mutex_);
        return finishing_ && pending_.empty();
      };
      Result<HistoryStore> store = HistoryStore::Open(path_, &notice, how);
      lock.lock();
      const std::string& error = store.error();
      if (!store && finishing_ && pending_.empty()) break;
      if (!notice.empty()) {
        Say(notice, _("The practice record could not be read: it was moved aside and a new one "
                      "started."));
      }
      if (store) {
        store_ = std::make_unique<HistoryStore>(std::move(*store));
        knownGames_ = std::max(0, PlayersGames(lock));
        checkForgotten_ = false;
      } else if (Busy(error)) {
        if (!toldBusy && !finishing_) {
          Say(error + "; opening it is tried again in a moment",
              _("The practice record is kept busy by another program: it is tried again."));
        }
        toldBusy = true;
        lastFailure_ = error;
      } else {
        failed_ = true;
        Say(error + "; the games of this run are not recorded",
            _("The practice record cannot be used: the games are not recorded."));
        if (!pending_.empty()) Unsaved(pending_.size(), error);
        pending_.clear();
        saved_.notify_all();
      }
    }
    if (store_ && checkForgotten_) CheckForgotten(lock);
    if (store_ && !pending_.empty()) SavePending(lock);
    if (finishing_) {
      const auto now = std::chrono::steady_clock::now();
      if (deadline == std::chrono::steady_clock::time_point{}) deadline = now + kFinishWait;
      if (pending_.empty() || failed_ || now >= deadline) break;
      wake_.wait_for(lock, kFinishRetry);
    } else if (!store_ && !failed_) {
      wake_.wait_for(lock, kRetry, [&] { return finishing_; });
    } else if (!pending_.empty()) {
      wake_.wait_for(lock, kRetry, [&] { return finishing_; });
    } else {
      wake_.wait(lock, [&] { return finishing_ || !pending_.empty(); });
    }
  }
  if (!pending_.empty() && failed_) {
    Unsaved(pending_.size(), "the practice record cannot be used");
  } else if (!pending_.empty()) {
    Unsaved(pending_.size(), lastFailure_);
    Say(Games(pending_.size()) + " of this run could not be saved in the practice record " + path_ +
            ": " + lastFailure_ + "; the games saved before are kept",
        "");
  } else if (savedLate_) {
    Say("the games of this run are saved in the practice record " + path_ + " after all", "");
  }
  store_.reset();
}

}  // namespace gq
