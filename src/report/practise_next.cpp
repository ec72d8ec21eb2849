/*
 * Turns a list of weak facts into one practice suggestion and prints it as text or HTML.
 * SuggestPractice picks the tables and operations and writes them in three forms: a command line,
 * settings lines and a page address. The two printing functions only lay out the finished strings,
 * so a change of option names belongs in SuggestPractice. They tell one table from several by the
 * comma in the tables string.
 */
#include "report/practise_next.h"

#include <algorithm>

#include "report/page_parts.h"

namespace gq {
namespace {

// At most this many tables: a practice set a child can take on in one go.
constexpr std::size_t kMostTables = 3;

// The unsigned char parameter matters: isalnum is undefined for negative values. An empty name
// passes here, so ShellWord tests for that itself.
bool Plain(const std::string& name) {
  return std::all_of(name.begin(), name.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '_' || c == '.';
  });
}

// The name quoted for a shell when it needs it.
std::string ShellWord(const std::string& word) {
  if (!word.empty() && Plain(word)) return word;
  std::string quoted = "'";
  // A single quote cannot stand inside single quotes, so each one closes them, adds an escaped
  // quote and opens them again: it's becomes 'it'\''s'.
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// "7", "7 and 8", "3, 4 and 6": the tables in words.
std::string TablesInWords(const std::string& tables) {
  std::string words;
  for (std::size_t i = 0; i < tables.size(); ++i) {
    if (tables[i] == ',') {
      // Only the last comma has none after it, and it becomes "and".
      words += tables.find(',', i + 1) == std::string::npos ? " and " : ", ";
    } else {
      words += tables[i];
    }
  }
  return words;
}

}  // namespace

std::optional<PractiseNext> SuggestPractice(const std::vector<Fact>& weakest,
                                            const std::string& player) {
  std::vector<int> tables;
  bool multiply = false, divide = false;
  for (const Fact& f : weakest) {
    // The table a fact belongs to; a product with 0 as its table is a fact of its other factor
    // (the tables one can choose are 1..9).
    int table = f.second;
    // 7 x 0 counts for table 7, while 0 x 0 still has table 0 and is dropped by the next test.
    if (table == 0 && f.operation == FactOperation::Multiply) table = f.first;
    if (table < 1 || table > 9) continue;
    (f.operation == FactOperation::Multiply ? multiply : divide) = true;
    // The facts come weakest first, so the first three different tables are the ones kept.
    if (std::find(tables.begin(), tables.end(), table) == tables.end() &&
        tables.size() < kMostTables) {
      tables.push_back(table);
    }
  }
  if (tables.empty()) return std::nullopt;
  // Sorting waits until the choice is made; it changes only the order in which the tables are
  // written.
  std::sort(tables.begin(), tables.end());
  PractiseNext p;
  for (int t : tables) p.tables += (p.tables.empty() ? "" : ",") + std::to_string(t);
  // A table is only added after its fact has set one of the flags, so "divide" is right when
  // multiply is unset.
  p.ops = multiply && divide ? "both" : multiply ? "multiply" : "divide";
  p.commandLine = "gorbel --adaptive" + (player.empty() ? "" : " --player " + ShellWord(player)) +
                  " --tables " + p.tables + " --ops " + p.ops;
  p.settingsLines = {"adaptive = yes", "tables = " + p.tables, "ops = " + p.ops};
  p.pageAddress = "?adaptive=1&tables=" + p.tables + "&ops=" + p.ops;
  return p;
}

std::string PractiseNextText(const PractiseNext& p) {
  const bool one = p.tables.find(',') == std::string::npos;
  std::string text = "To practise them next, adaptive practice of the " + TablesInWords(p.tables) +
                     (one ? " table" : " tables") + ":\n";
  text += "  command line:  " + p.commandLine + "\n";
  text += "  settings file: ";
  for (std::size_t i = 0; i < p.settingsLines.size(); ++i) {
    text += (i == 0 ? "" : "; ") + p.settingsLines[i];
  }
  text += "\n  page address:  " + p.pageAddress + "\n";
  return text;
}

// The strings pass through Html because the address holds an ampersand and the command line may
// hold a player's name with markup characters.
std::string PractiseNextHtml(const PractiseNext& p) {
  const bool one = p.tables.find(',') == std::string::npos;
  std::string h = "<p class=\"next\"><b>What to practise next:</b> adaptive practice of the " +
                  Html(TablesInWords(p.tables)) + (one ? " table" : " tables") +
                  ", which the weakest facts belong to. On the command line <code>" +
                  Html(p.commandLine) + "</code>; in a settings file <code>";
  for (std::size_t i = 0; i < p.settingsLines.size(); ++i) {
    h += (i == 0 ? "" : "</code>, <code>") + Html(p.settingsLines[i]);
  }
  h += "</code>; on the page, after its address <code>" + Html(p.pageAddress) + "</code>.</p>\n";
  return h;
}

}  // namespace gq
