#pragma once
// The practice record's file as the file system sees it, apart from SQLite: which file is at
// the path, the lock beside it that lets one program at a time move a damaged record aside, and
// the moving aside itself, to a name no other program can take.
#include <sys/types.h>

#include <chrono>
#include <string>

#include "result/result.h"

namespace gq {

// The file at a path (links followed), to tell whether it is still the one looked at before.
struct FileIdentity {
  bool exists = false;
  bool regular = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  bool SameFile(const FileIdentity& o) const {
    return exists && o.exists && device == o.device && inode == o.inode;
  }
};
FileIdentity IdentityAt(const std::string& path);

// A flock() on the record file itself, held by every copy of this program that has it open:
// shared while a program opens and uses it, exclusive while one moves it aside, so a database in
// use (or being opened) is never moved, and two programs never move the same file. The lock is
// on the file, not the name: a program that gets it checks the file is still at the path.
// Within one program, the shared holds of one file share one descriptor, opened once and closed
// with the last: closing a descriptor of a file drops the record locks SQLite's connections of
// the program hold on it.
class RecordHold {
 public:
  RecordHold() = default;
  ~RecordHold();
  RecordHold(const RecordHold&) = delete;
  RecordHold& operator=(const RecordHold&) = delete;

  // Opens the file at path (never creating it) and locks it, waiting at most wait for another
  // program's lock; fails with why it cannot.
  Status Take(const std::string& path, bool exclusive, std::chrono::milliseconds wait);
  // The locked file is the one at path now.
  bool StillAt(const std::string& path) const;
  const FileIdentity& identity() const { return identity_; }
  // Unlocks. Only once SQLite has closed the file: closing any descriptor of a file drops the
  // record locks SQLite holds on it.
  void Release();

 private:
  int fd_ = -1;
  bool shared_ = false;  // the program's one descriptor of the file
  FileIdentity identity_;
};

// Another program has the database open: it holds a lock on the file or on its "-shm" (every
// open connection of a record in write-ahead-log mode does). Locks of this process are not seen.
bool DatabaseInUse(const std::string& path);

// The file starts with an SQLite database's header.
bool StartsAsDatabase(const std::string& path);
// Programs may make files in the folder of path (the disk is not read-only either).
bool FolderWritable(const std::string& path);

// The file starts as an SQLite database whose header names the application id (the header of a
// record not yet checkpointed may still hold 0; its log beside it then counts).
bool LooksLikeDatabaseOf(const std::string& path, int applicationId);

// Moves path, with its log and journal, to "<path>.unreadable-<local time>[-n]", a name that no
// file had (the rename refuses to replace one), and removes its stale "-shm". Returns the new
// name.
Result<std::string> MoveAsideUnderNewName(const std::string& path);

}  // namespace gq
