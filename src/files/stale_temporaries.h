#pragma once
// The temporary files of writes made whole (atomic_file.h) are named ".NAME.tmp-PID-RANDOM"
// beside NAME (hidden, the writing process's id, six random letters or digits), so that one a
// killed program left behind is known for ours and for stale: its process is gone, or it has
// not been written for a day. Each new temporary file first sweeps its folder of stale ones of
// this user; nothing else in the folder is touched.
#include <ctime>
#include <string>

namespace gq {

// The temporary file for target, created (O_EXCL, private until the caller says otherwise) after
// sweeping target's folder. Returns its descriptor and sets *name, or -1 with errno set.
int CreateTemporaryBeside(const std::string& target, std::string* name);

// Removes this user's stale temporary files from folder; now is the time they are judged at.
// Returns how many were removed.
int RemoveStaleTemporaries(const std::string& folder, std::time_t now);

}  // namespace gq
