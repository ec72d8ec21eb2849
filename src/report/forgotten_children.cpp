// SPDX-License-Identifier: GPL-2.0-or-later
#include "report/forgotten_children.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "names/player_key.h"

namespace gq {
namespace {

// The result points into the text passed in, so that text must outlive it. "\r" is trimmed because
// the file is read in binary, where Windows line ends keep it.
std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// A settings file is small; a larger one is not this file.
constexpr std::uintmax_t kLargestFile = 1 << 20;

}  // namespace

Result<std::vector<std::string>> ForgottenChildren(const std::string& folder) {
  const std::string path = (std::filesystem::path(folder) / kClassFolderFile).string();
  std::error_code ec;
  const std::filesystem::file_status st = std::filesystem::status(path, ec);
  // Having no such file is the usual case and forgets nobody; it is not an error.
  if (ec || !std::filesystem::exists(st)) return std::vector<std::string>{};
  if (!std::filesystem::is_regular_file(st)) return Error{"cannot read " + path + ": not a file"};
  if (std::filesystem::file_size(path, ec) > kLargestFile || ec) {
    return Error{"cannot read " + path + ": too large for the class folder's settings"};
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return Error{"cannot read " + path};
  std::vector<std::string> names;
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    // The comment is cut before trimming, wherever "#" stands, so a name cannot contain one.
    // Without "#", find gives npos and the whole line is kept.
    const std::string_view text = Trim(std::string_view(line).substr(0, line.find('#')));
    if (text.empty()) continue;
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos || Trim(text.substr(0, equals)) != "forgotten") {
      return Error{path + ":" + std::to_string(n) + ": not a line of forgotten = NAMES"};
    }
    std::string_view list = text.substr(equals + 1);
    // Empty names are dropped: "Ben, , Cai," gives Ben and Cai. Further lines add to the same
    // list, and repeated names stay.
    while (!list.empty()) {
      const std::size_t comma = list.find(',');
      const std::string_view name = Trim(list.substr(0, comma));
      if (!name.empty()) names.emplace_back(name);
      if (comma == std::string_view::npos) break;
      list.remove_prefix(comma + 1);
    }
  }
  // getline ends the loop at a read error as well as at the end of the file. Without this test a
  // list cut short would pass for the whole one, and children missing from it would no longer be
  // left out.
  if (in.bad()) return Error{"cannot read " + path};
  return names;
}

bool IsForgotten(const std::vector<std::string>& forgotten, std::string_view name) {
  for (const std::string& f : forgotten) {
    if (SamePlayer(f, name)) return true;
  }
  return false;
}

}  // namespace gq
