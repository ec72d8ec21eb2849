#pragma once
// Files written whole or not at all. The contents go to a temporary file beside the target;
// Commit() flushes and syncs it and renames it over the target, so a crash, a kill or a full
// disk leaves either the old file or the complete new one, never a cut one.
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace gq {

class AtomicFile {
 public:
  // Creates the temporary file at once; ok() tells whether that worked.
  explicit AtomicFile(std::string path);
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  // Without a successful Commit() the temporary file is removed and the target is untouched.
  ~AtomicFile();

  // False after the first failure; error() then says which file and the system's reason.
  bool Write(std::string_view data);
  // A stream onto Write(); its failures show in ok() and error() as well.
  std::ostream& Stream() { return stream_; }
  bool Commit();
  // Removes the temporary file; the target stays as it was.
  void Abandon();

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  const std::string& path() const { return path_; }

 private:
  class Buffer : public std::streambuf {
   public:
    explicit Buffer(AtomicFile& file) : file_(file) {}

   protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;

   private:
    AtomicFile& file_;
  };

  void Fail(const char* what, int error);

  std::string path_;
  std::string temporary_;
  int fd_ = -1;
  bool committed_ = false;
  std::string error_;
  Buffer buffer_{*this};
  std::ostream stream_{&buffer_};
};

// Writes a whole file atomically; returns an empty string on success, otherwise a message that
// names the file and the system's reason.
std::string WriteFileAtomically(const std::string& path, std::string_view contents);

}  // namespace gq
