#include "settings/settings_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "files/atomic_file.h"
#include "settings/setting_text.h"

namespace gq {

const char* const kSettingsFileHead =
    "# Gorbel QEX settings: the values a game starts with.\n"
    "# One setting a line, as \"name = value\"; a line starting with # is a comment.\n"
    "# The game's options menu (Ctrl-P) saves the values chosen in it here.\n"
    "#\n"
    "#   skill = 1..9          skill level: how fast the ships come (the original: 7)\n"
    "#   range = 3, 6 or 9     problem range: the largest first number of a problem (9)\n"
    "#   minutes = 1..5        run time of a game in minutes (2)\n"
    "#   joystick = y or n     the joystick button starts games and fires (n)\n"
    "#   tables = 2,5          practise only these tables, any of 1..9 (all: every table)\n"
    "#   ops = both            which problems: both, multiply or divide (both)\n"
    "#\n"
    "# The values of this file come over those of the file for every user of the machine\n"
    "# (/etc/xdg/gorbel-qex/settings.conf), and the command line's over both.\n";

namespace {

// Larger than any settings file a person writes; refused rather than read into memory.
constexpr std::uintmax_t kMaxSettingsFileBytes = 64 * 1024;

// One line split into its setting and its comment. A line without "=" has no name.
struct Line {
  std::string_view name, value, comment;
  bool blank = false;
  bool hasEquals = false;
};

Line SplitLine(std::string_view text) {
  Line l;
  const std::size_t hash = text.find('#');
  if (hash != std::string_view::npos) {
    l.comment = text.substr(hash);
    text = text.substr(0, hash);
  }
  text = TrimBlanks(text);
  l.blank = text.empty();
  const std::size_t eq = text.find('=');
  if (eq == std::string_view::npos) {
    l.name = text;
    return l;
  }
  l.hasEquals = true;
  l.name = TrimBlanks(text.substr(0, eq));
  l.value = TrimBlanks(text.substr(eq + 1));
  return l;
}

// Calls f(line text, line number) for each line; a carriage return before the line end and a
// UTF-8 byte order mark at the start are not part of the text.
template <typename F>
void ForEachLine(std::string_view text, F f) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  int number = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    f(line, ++number);
    pos = end + 1;
  }
}

}  // namespace

SettingsLayer ParseSettingsText(std::string_view text, std::string_view name,
                                std::vector<std::string>& refusals) {
  SettingsLayer layer;
  ForEachLine(text, [&](std::string_view lineText, int number) {
    const Line l = SplitLine(lineText);
    if (l.blank) return;
    std::string refusal;
    if (!l.hasEquals) {
      refusal = std::string("'").append(l.name).append("' is not a setting; write name = value");
    } else {
      refusal = SetSetting(layer, LowerCase(l.name), l.value, l.name);
    }
    if (!refusal.empty()) {
      refusals.push_back(std::string(name) + ":" + std::to_string(number) + ": " + refusal +
                         " (line left out)");
    }
  });
  return layer;
}

namespace {

// The file's text; false (and error set) when it exists but cannot be read whole. A missing
// file is the empty text.
bool ReadText(const std::string& path, std::string& text, std::string& error) {
  text.clear();
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (!std::filesystem::exists(status)) return true;
  if (std::filesystem::is_directory(status)) {
    error = path + ": a folder, not a settings file";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot read the settings: " + std::strerror(errno);
    return false;
  }
  char buffer[4096];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMaxSettingsFileBytes) {
      error = path + ": too large for a settings file (more than 64 KiB); not read";
      return false;
    }
  }
  if (in.bad()) {
    error = path + ": cannot read the settings";
    return false;
  }
  return true;
}

}  // namespace

SettingsLayer ReadSettingsFile(const std::string& path, std::vector<std::string>& refusals) {
  std::string text, error;
  if (!ReadText(path, text, error)) {
    refusals.push_back(error);
    return {};
  }
  return ParseSettingsText(text, path, refusals);
}

std::string WithSetting(std::string_view text, std::string_view name, std::string_view value) {
  const std::string_view source = text.empty() ? std::string_view(kSettingsFileHead) : text;
  std::vector<std::string_view> lines;
  ForEachLine(source, [&](std::string_view line, int) { lines.push_back(line); });
  std::string setting = std::string(name) + " = " + std::string(value);

  std::size_t last = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line l = SplitLine(lines[i]);
    if (l.hasEquals && LowerCase(l.name) == name) last = i;
  }
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i == last) {
      out += setting;
      const std::string_view comment = SplitLine(lines[i]).comment;
      if (!comment.empty()) {
        out += "  ";
        out += comment;
      }
    } else {
      out += lines[i];
    }
    out += '\n';
  }
  if (last == lines.size()) out += setting + "\n";
  return out;
}

std::string SaveSetting(const std::string& path, std::string_view name, std::string_view value) {
  std::string text, error;
  if (!ReadText(path, text, error)) return error;
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  std::error_code ec;
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  if (ec) return folder.string() + ": cannot make the folder: " + ec.message();
  return WriteFileAtomically(path, WithSetting(text, name, value));
}

}  // namespace gq
