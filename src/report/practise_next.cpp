/*
 * Turns a player's weakest facts into a suggested practice set, written as a command line,
 * settings lines and a page address. Weigh gives each fact a weakness, SuggestPractice adds these
 * up by table and picks the heaviest tables, and the text and HTML functions only print the
 * finished PractiseNext. The three forms are built from the same tables and operations, so they
 * agree.
 */
#include "report/practise_next.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "report/page_parts.h"

namespace gq {
namespace {

// At most this many tables: a practice set a child can take on in one go.
constexpr std::size_t kMostTables = 3;

// True for an empty name as well, which is why ShellWord tests for that first. The unsigned char
// matters: isalnum is undefined for negative values.
bool Plain(const std::string& name) {
  return std::all_of(name.begin(), name.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '_' || c == '.';
  });
}

// The name quoted for a shell when it needs it.
std::string ShellWord(const std::string& word) {
  if (!word.empty() && Plain(word)) return word;
  std::string quoted = "'";
  // Nothing can be escaped inside single quotes, so a quote closes the string, adds an escaped
  // quote and opens it again: it's becomes 'it'\''s'.
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// "7", "7 and 8", "3, 4 and 6": the tables in words.
std::string TablesInWords(const std::string& tables) {
  std::string words;
  for (std::size_t i = 0; i < tables.size(); ++i) {
    if (tables[i] == ',') {
      words += tables.find(',', i + 1) == std::string::npos ? " and " : ", ";
    } else {
      words += tables[i];
    }
  }
  return words;
}

// A value for a page's address: letters, digits and -._~ as they are, the rest percent-encoded.
std::string AddressValue(const std::string& value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Goes byte by byte, unsigned so that c >> 4 stays within kHex. A space becomes %20, and a
  // letter of two UTF-8 bytes becomes two such groups.
  for (unsigned char c : value) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// The address with the fields as its query: the fields of its own query kept, but for those the
// fields set again; its fragment dropped.
std::string WithQuery(std::string address, const std::vector<std::string>& fields) {
  // The fragment goes first, since a "?" inside it would otherwise be taken for the start of the
  // query. With the field tables=7, "p?lang=en&tables=2#top" becomes "p?lang=en&tables=7".
  address = address.substr(0, address.find('#'));
  const std::size_t mark = address.find('?');
  std::string query = mark == std::string::npos ? "" : address.substr(mark + 1);
  address = address.substr(0, mark);
  std::string kept;
  std::size_t from = 0;
  while (from <= query.size() && !query.empty()) {
    const std::size_t amp = std::min(query.find('&', from), query.size());
    const std::string field = query.substr(from, amp - from);
    const std::string name = field.substr(0, field.find('='));
    const bool setAgain = std::any_of(fields.begin(), fields.end(), [&](const std::string& f) {
      return f.substr(0, f.find('=')) == name;
    });
    if (!field.empty() && !setAgain) kept += (kept.empty() ? "" : "&") + field;
    // After the last field this passes query.size(), which ends the loop.
    from = amp + 1;
  }
  for (const std::string& f : fields) kept += (kept.empty() ? "" : "&") + f;
  return address + "?" + kept;
}

}  // namespace

std::vector<WeakFact> Weigh(const std::vector<std::pair<Fact, FactSummary>>& weakest) {
  std::vector<WeakFact> weighed;
  for (const auto& [f, s] : weakest) {
    // A fact not known weighs from 2 to 3, another from 1 to 2, more the less it is found at once:
    // not known with 1 of 5 gives 2.8, learning with 2 of 5 gives 1.6. Without recent asks the
    // share is 0, which gives the full weight.
    const double base = StandingOf(s) == Standing::NotKnown ? 2 : 1;
    const double atOnce =
        s.recentAsked > 0 ? static_cast<double>(s.recentFirstChance) / s.recentAsked : 0;
    weighed.push_back({f, base + 1 - atOnce});
  }
  return weighed;
}

// Each fact adds its weakness to the tables of both its numbers: 7 x 8 and 56 / 7 count for 7 and
// for 8. The result is nullopt when no fact touches a table from 1 to 9.
std::optional<PractiseNext> SuggestPractice(const std::vector<WeakFact>& weakest,
                                            const std::string& player, const std::string& page) {
  std::map<int, double> weight;  // by table
  std::vector<int> seen;         // the tables in the order the weakest facts name them
  bool multiply = false, divide = false;
  for (const WeakFact& w : weakest) {
    const Fact& f = w.fact;
    const bool times = f.operation == FactOperation::Multiply;
    const int a = times ? f.first : f.second;  // a factor, the divisor
    const int b = times ? f.second : (f.second > 0 ? f.first / f.second : 0);  // the other
    bool counted = false;
    for (int table : {a, b}) {
      // The tables one can choose are 1..9; a square counts its weakness once in all.
      if (table < 1 || table > 9) continue;
      if (weight.find(table) == weight.end()) seen.push_back(table);
      // For 7 x 7 the loop meets table 7 twice, so each turn adds half.
      weight[table] += a == b ? w.weakness / 2 : w.weakness;
      counted = true;
    }
    // An operation counts only if its fact gave a table: 0 x 0 alone does not bring in
    // multiplication.
    if (counted) (times ? multiply : divide) = true;
  }
  if (seen.empty()) return std::nullopt;
  std::stable_sort(seen.begin(), seen.end(), [&](int x, int y) { return weight[x] > weight[y]; });
  const double heaviest = weight[seen.front()];
  std::vector<int> tables;
  for (int t : seen) {
    // A table needs at least half the heaviest weight: of 6, 3 and 2.5 the last is left out. The
    // tables are chosen by weight here and sorted by number afterwards for printing.
    if (tables.size() < kMostTables && weight[t] * 2 >= heaviest) tables.push_back(t);
  }
  std::sort(tables.begin(), tables.end());
  PractiseNext p;
  for (int t : tables) p.tables += (p.tables.empty() ? "" : ",") + std::to_string(t);
  // Some table was seen, so at least one of the two flags is set, and the last case can only mean
  // division.
  p.ops = multiply && divide ? "both" : multiply ? "multiply" : "divide";
  p.commandLine = "gorbel --adaptive" + (player.empty() ? "" : " --player " + ShellWord(player)) +
                  " --tables " + p.tables + " --ops " + p.ops;
  p.settingsLines = {"adaptive = yes", "tables = " + p.tables, "ops = " + p.ops};
  std::vector<std::string> fields = {"adaptive=1", "tables=" + p.tables, "ops=" + p.ops};
  if (!player.empty()) fields.push_back("player=" + AddressValue(player));
  p.pageAddress = WithQuery(page, fields);
  return p;
}

std::string PractiseNextText(const PractiseNext& p) {
  const bool one = p.tables.find(',') == std::string::npos;
  std::string text = "To practise them next, adaptive practice of the " + TablesInWords(p.tables) +
                     (one ? " table" : " tables") + ":\n";
  text += "  command line:  " + p.commandLine + "\n";
  text += "  settings file (a line each):\n";
  for (const std::string& line : p.settingsLines) text += "    " + line + "\n";
  text += "  page address:  " + p.pageAddress + "\n";
  return text;
}

// The command line and address hold the player's name and the caller's page, so they pass through
// Html; the address also has "&" between its fields.
std::string PractiseNextHtml(const PractiseNext& p) {
  const bool one = p.tables.find(',') == std::string::npos;
  std::string h = "<p class=\"next\"><b>What to practise next:</b> adaptive practice of the " +
                  Html(TablesInWords(p.tables)) + (one ? " table" : " tables") +
                  ", which the weakest facts belong to. On the command line <code>" +
                  Html(p.commandLine) +
                  "</code>; in a settings file, a line each:</p>\n<pre class=\"next\">";
  for (const std::string& line : p.settingsLines) h += Html(line) + "\n";
  h += "</pre>\n<p class=\"next\">On the page: <code>" + Html(p.pageAddress) + "</code>" +
       (p.pageAddress.starts_with("?") ? " after the page's address (joined with &amp; instead "
                                         "of ? when the address has a ? already)"
                                       : "") +
       ".</p>\n";
  return h;
}

}  // namespace gq
