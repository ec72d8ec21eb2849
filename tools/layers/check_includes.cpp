// SPDX-License-Identifier: GPL-2.0-or-later
// Keeps the layers of src/: reads the table of allowed folder-to-folder includes from
// docs/architecture.md and every #include "..." line of the sources, and names each include
// the table does not allow, with its file and line.
//   gorbel_check_includes SRC_DIR ARCHITECTURE_MD
// Exit status 0 when every include is allowed, 1 when one is not or the table is wrong, 2 when
// a file cannot be read.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The folder of a path relative to src/, as the table writes it: "src" for the files directly
// in src/.
std::string FolderOf(const fs::path& relative) {
  const std::string parent = relative.parent_path().generic_string();
  return parent.empty() ? "src" : parent;
}

// The names in backticks of one table cell.
std::vector<std::string> Quoted(const std::string& cell) {
  std::vector<std::string> names;
  static const std::regex name("`([^`]+)`");
  for (auto it = std::sregex_iterator(cell.begin(), cell.end(), name); it != std::sregex_iterator();
       ++it) {
    names.push_back((*it)[1]);
  }
  return names;
}

std::vector<std::string> Cells(const std::string& row) {
  std::vector<std::string> cells;
  std::string cell;
  for (std::size_t i = 1; i < row.size(); ++i) {
    if (row[i] == '|') {
      cells.push_back(cell);
      cell.clear();
    } else {
      cell += row[i];
    }
  }
  return cells;
}

using Table = std::map<std::string, std::set<std::string>>;

// The table whose header row names the columns "folder" and "may include"; every other row's
// first cell is a folder and its last cell what that folder may include.
bool ReadTable(const std::string& path, Table& table) {
  std::ifstream in(path);
  if (!in) {
    std::cerr << path << ": cannot be read\n";
    return false;
  }
  std::string line;
  bool inTable = false;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (line.rfind("|", 0) != 0) {
      if (inTable) break;
      continue;
    }
    const std::vector<std::string> cells = Cells(line);
    if (!inTable) {
      inTable =
          line.find("folder") != std::string::npos && line.find("may include") != std::string::npos;
      continue;
    }
    if (cells.size() < 2 || line.find("---") != std::string::npos) continue;
    const std::vector<std::string> folder = Quoted(cells.front());
    if (folder.size() != 1) {
      std::cerr << path << ":" << number << ": a row of the layers' table names no folder\n";
      return false;
    }
    auto& allowed = table[folder.front()];
    for (const std::string& to : Quoted(cells.back())) allowed.insert(to);
  }
  if (table.empty()) {
    std::cerr << path << ": no table with the columns \"folder\" and \"may include\"\n";
    return false;
  }
  return true;
}

// A table that lets two folders include each other (through any path) has no layers: names
// one such loop.
bool TableHasLoop(const Table& table, const std::string& path) {
  std::map<std::string, int> state;  // 1 on the path being walked, 2 done
  std::vector<std::string> walk;
  std::function<bool(const std::string&)> visit = [&](const std::string& folder) {
    state[folder] = 1;
    walk.push_back(folder);
    if (const auto it = table.find(folder); it != table.end()) {
      for (const std::string& to : it->second) {
        if (state[to] == 1) {
          std::cerr << path << ": the layers' table has a loop:";
          for (auto w = std::find(walk.begin(), walk.end(), to); w != walk.end(); ++w) {
            std::cerr << " " << *w << " ->";
          }
          std::cerr << " " << to << "\n";
          return true;
        }
        if (state[to] == 0 && visit(to)) return true;
      }
    }
    walk.pop_back();
    state[folder] = 2;
    return false;
  };
  for (const auto& [folder, allowed] : table) {
    if (state[folder] == 0 && visit(folder)) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: gorbel_check_includes SRC_DIR ARCHITECTURE_MD\n";
    return 2;
  }
  const fs::path src = argv[1];
  Table table;
  if (!ReadTable(argv[2], table)) return 2;
  bool ok = true;
  if (TableHasLoop(table, argv[2])) ok = false;
  for (const auto& [folder, allowed] : table) {
    for (const std::string& to : allowed) {
      if (!table.count(to)) {
        std::cerr << argv[2] << ": " << folder << " may include " << to
                  << ", which has no row of its own\n";
        ok = false;
      }
    }
  }

  std::vector<fs::path> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(src, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    const fs::path& p = it->path();
    if (it->is_regular_file() && (p.extension() == ".h" || p.extension() == ".cpp")) {
      files.push_back(p);
    }
  }
  if (ec) {
    std::cerr << src.string() << ": " << ec.message() << "\n";
    return 2;
  }
  std::sort(files.begin(), files.end());

  static const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
  int checked = 0;
  for (const fs::path& file : files) {
    const fs::path relative = fs::relative(file, src);
    const std::string from = FolderOf(relative);
    const std::string shown = (src.filename() / relative).generic_string();
    if (!table.count(from)) {
      std::cerr << shown << ": the folder " << from
                << " has no row in the layers' table (docs/architecture.md)\n";
      ok = false;
      continue;
    }
    std::ifstream in(file);
    if (!in) {
      std::cerr << shown << ": cannot be read\n";
      return 2;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
      ++number;
      std::smatch m;
      if (!std::regex_search(line, m, include)) continue;
      const fs::path named = m[1].str();
      // A name from src/ (the include root), else one beside the file (its own folder), else
      // a header from outside src/ (a tool's), which the layers do not govern.
      std::string to;
      if (fs::is_regular_file(src / named)) {
        to = FolderOf(named);
      } else if (fs::is_regular_file(file.parent_path() / named)) {
        to = FolderOf(fs::relative(file.parent_path() / named, src));
      } else {
        continue;
      }
      ++checked;
      if (to == from || table[from].count(to)) continue;
      std::cerr << shown << ":" << number << ": " << from << " may not include " << to << " ("
                << named.generic_string() << ")\n";
      ok = false;
    }
  }
  if (ok) {
    std::cout << checked << " includes of " << files.size() << " files keep to the layers' table\n";
  }
  return ok ? 0 : 1;
}
