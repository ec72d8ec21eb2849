#pragma once
// The practice record of one program run on the desktop: listens to the game's trace, and saves
// each game into the player's record as it ends (Ctrl-C, the window closed and the end of the
// program included). Says on the message stream when the record cannot be opened or saved.
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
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
  // Opens (or starts) the database at path. The game is played either way; without a usable
  // database it is not recorded, and messages says so.
  PracticeRecording(std::string path, std::string player, std::ostream& messages,
                    const HistoryOpening& how = {});
  ~PracticeRecording();
  PracticeRecording(const PracticeRecording&) = delete;
  PracticeRecording& operator=(const PracticeRecording&) = delete;

  // Adds the listener; the trace must not outlive this object while events are emitted.
  void Listen(Trace& trace);
  // The program ended: saves the game in progress and any game a failed save left.
  void Finish();

  bool recording() const { return store_ != nullptr; }

 private:
  void OnLine(std::string_view line);
  void SavePending(bool atEnd);

  std::string player_;
  std::ostream& messages_;
  std::unique_ptr<HistoryStore> store_;
  GameRecorder recorder_;
  std::vector<GameRecord> pending_;  // finished games not saved yet (a full disk, a busy file)
};

}  // namespace gq
