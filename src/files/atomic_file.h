#pragma once
// Files written whole or not at all. The contents go to a temporary file beside the target
// (named as stale_temporaries.h says, which also clears away those a killed program left);
// Commit() flushes and syncs it and renames it over the target, so a crash, a kill or a full
// disk leaves either the old file or the complete new one, never a cut one.
//
// A target that exists and is not a regular file (a terminal, /dev/null, a pipe, anything
// under /dev/ or /proc/, such as /dev/stdout) cannot be replaced: it is written directly, with
// every write checked all the same. A pipe with no program reading it is refused at once rather
// than waited on.
//
// A symbolic link is followed, and the file it leads to replaced, except where the kernel's rule
// for shared folders says not to: a link in a sticky folder every user may write that belongs
// to neither this user nor the folder's owner. Such a link is replaced itself (where the folder
// lets this user) or the write refused.
#include <functional>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

#include "result/result.h"

namespace gq {

class AtomicFile {
 public:
  // Creates the temporary file (or opens the target directly, see above) at once; ok() tells
  // whether that worked.
  explicit AtomicFile(std::string path);
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  // Without a successful Commit() the temporary file is removed and the target is untouched.
  ~AtomicFile();

  // Buffered; fails from the first failure on, with the message that says which file and the
  // system's reason (error() too).
  Status Write(std::string_view data);
  // A stream onto Write(); its failures show in ok() and error() as well, and set the stream's
  // badbit. Its flush() is Flush().
  std::ostream& Stream() { return stream_; }
  // Writes out what is buffered, so that a failure shows now rather than at the commit.
  Status Flush();
  Status Commit();
  // Removes the temporary file; the target stays as it was.
  void Abandon();

  // Called once, with error(), at the first failure (to say it while the program goes on).
  void OnFailure(std::function<void(const std::string&)> say) { say_ = std::move(say); }

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  Status status() const { return ok() ? Status() : Status(Error{error_}); }
  const std::string& path() const { return path_; }
  // Written directly rather than through a temporary file.
  bool direct() const { return direct_; }

 private:
  class Buffer : public std::streambuf {
   public:
    explicit Buffer(AtomicFile& file) : file_(file) {}

   protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

   private:
    AtomicFile& file_;
  };

  void OpenTemporary(const std::string& target);
  void OpenDirect();
  bool WriteOut(std::string_view data);
  void Fail(const char* what, int error);
  void Fail(const std::string& message);

  std::string path_;
  std::string temporary_;
  std::string renameTo_;  // the target, symbolic links followed
  int fd_ = -1;
  bool direct_ = false;
  bool committed_ = false;
  std::string pending_;
  std::string error_;
  std::function<void(const std::string&)> say_;
  Buffer buffer_{*this};
  std::ostream stream_{&buffer_};
};

// Writes a whole file atomically; fails with a message that names the file and the system's
// reason.
Status WriteFileAtomically(const std::string& path, std::string_view contents);

}  // namespace gq
