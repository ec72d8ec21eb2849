#pragma once
// The practice record of one program run on the desktop: listens to the game's trace, and saves
// each game into the player's record as it ends (Ctrl-C, the window closed and the end of the
// program included). The record is opened and written by a thread of its own, never by the
// game's: the record is opened once the first screen is up, a save that another program keeps
// waiting is tried again a moment later, and the game goes on meanwhile. Says on the message
// stream, and in short to the window, when the record cannot be opened or saved, and at the end
// whether the games were saved.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/trace.h"
#include "record/game_recorder.h"
#include "record/store_sqlite.h"

namespace gq {

// $XDG_DATA_HOME/gorbel-qex/history.sqlite, or ~/.local/share/gorbel-qex/history.sqlite.
std::string DefaultHistoryPath();
// The account's user name ("player" when none can be found).
std::string DefaultPlayerName();

class PracticeRecording {
 public:
  // Records into the database at path, opened (or started) as how says. The game is played
  // either way; without a usable database it is not recorded, and messages says so.
  PracticeRecording(std::string path, std::string player, std::ostream& messages,
                    const HistoryOpening& how = {});
  ~PracticeRecording();
  PracticeRecording(const PracticeRecording&) = delete;
  PracticeRecording& operator=(const PracticeRecording&) = delete;

  // Adds the listener; the trace must not outlive this object while events are emitted.
  void Listen(Trace& trace);
  // Called on the game's thread (from the listener) with a short text for the window when the
  // record cannot be opened or a game cannot be saved.
  void OnNotice(std::function<void(const std::string&)> notice) { notice_ = std::move(notice); }
  // The program ended: saves the game in progress and any game a failed save left, waiting a
  // few seconds at most for another program that keeps the record busy. False when a game
  // could not be saved. A game whose player's record was deleted (gorbel report --forget) while
  // it was played is not saved, and said so, as the page does.
  bool Finish();
  // After Finish(): what could not be saved, in short for the window ("" when all was saved).
  std::string UnsavedNotice() const;

  // A record is being kept: the database opened, or not yet tried (false once it failed).
  bool recording() const;
  // Called on the record's own thread, with the record, after the games ended so far are saved
  // (the class record folder's file is written from it). Set before the game starts.
  void AfterSaves(std::function<void(HistoryStore&)> then) { afterSaves_ = std::move(then); }
  // The games that end from now on are this player's (a class's next child, asked between
  // games); the games already ended stay with whoever played them.
  void SetPlayer(std::string player);
  // Waits (a few seconds at most) until the games already ended are saved, so that what is read
  // from the record next holds them. False when they are not.
  bool SaveEnded();

 private:
  void OnLine(std::string_view line);
  void Work();
  bool SavePending(std::unique_lock<std::mutex>& lock);
  void Say(const std::string& message, const std::string& notice);
  // The player's games in the record now (-1 when it cannot be read); the worker's, with lock held.
  int PlayersGames(std::unique_lock<std::mutex>& lock);
  void CheckForgotten(std::unique_lock<std::mutex>& lock);
  void Unsaved(std::size_t games, const std::string& why);

  struct Ended {
    std::string player;
    GameRecord game;
  };
  void Hand(std::vector<GameRecord> games);

  const std::string path_;
  std::string player_;  // the game's thread only
  const HistoryOpening how_;
  std::ostream& messages_;
  std::function<void(const std::string&)> notice_;
  std::function<void(HistoryStore&)> afterSaves_;
  GameRecorder recorder_;  // the game's thread only
  bool screenSeen_ = false;
  std::atomic<bool> hasNotices_{false};

  mutable std::mutex mutex_;  // guards what follows
  std::condition_variable wake_;
  std::condition_variable saved_;  // a game saved, or no record to be had
  bool start_ = false;      // open the record now
  bool finishing_ = false;  // the program ends: last saves, then the thread ends
  bool failed_ = false;     // no record can be had
  bool savesFailed_ = false;
  bool savedLate_ = false;  // a game saved after the record was kept busy
  std::string unsaved_;     // for the window: what could not be saved
  bool checkForgotten_ = false;  // a game began: look whether the player's games were deleted
  int knownGames_ = 0;           // the player's games in the record, as last seen
  std::unique_ptr<HistoryStore> store_;  // the worker's only
  std::vector<Ended> pending_;           // finished games not saved yet
  std::vector<std::string> notices_;     // for the window, passed on on the game's thread
  std::string lastFailure_;              // said once until it changes
  std::thread worker_;
};

}  // namespace gq
