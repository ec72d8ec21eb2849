// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The children a class record folder forgets: its file gorbel-qex-class.conf holds lines
// "forgotten = Ben, Cai" (any number of them; "#" begins a comment). Forgetting a child on a
// device deletes their games there, but cannot reach the copies left elsewhere (an old export
// on a USB stick, a device not at hand); the reports and adaptive practice leave out the games of
// a child named here in every record they read, so that old copies do not bring them back.
#include <string>
#include <string_view>
#include <vector>

#include "result/result.h"

namespace gq {

inline constexpr char kClassFolderFile[] = "gorbel-qex-class.conf";

// The names the folder's file forgets, as written; none when the folder has no such file. A
// line that is neither a comment nor "forgotten = NAMES" is refused with its file and line.
Result<std::vector<std::string>> ForgottenChildren(const std::string& folder);
// Whether the name is one of them, as names are compared.
bool IsForgotten(const std::vector<std::string>& forgotten, std::string_view name);

}  // namespace gq
