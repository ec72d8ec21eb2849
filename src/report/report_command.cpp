/*
 * Carries out one request: either deletes a player's games from one record, or gathers players'
 * games and writes their report pages, pictures and spreadsheets. The report is built in stages:
 * open the records, leave out forgotten children, choose players, collect their games, make the
 * files in memory, compare their names with the records read, then write. Choices are held as
 * pointers into the list of players, so that list must stay unchanged once choosing has begun.
 * Progress and results go to standard output, refusals and warnings to standard error. The number
 * returned is 0 for success, 2 for a refusal to overwrite a record and 1 for other failures.
 */
#include "report/report_command.h"

#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <set>

#include "files/atomic_file.h"
#include "files/same_file.h"
#include "names/name_check.h"
#include "names/player_key.h"
#include "record/record_session.h"
#include "record/store_sqlite.h"
#include "report/class_page.h"
#include "report/class_summary.h"
#include "report/fact_standing.h"
#include "report/forgotten_children.h"
#include "report/grid_picture.h"
#include "report/practise_next.h"
#include "report/record_sources.h"
#include "report/report_files.h"
#include "report/spreadsheet_csv.h"

namespace gq {
namespace {

namespace fs = std::filesystem;

// Local time "YYYY-MM-DD HH:MM", days before now.
std::string LocalTime(int daysBefore, const char* format) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // The day may fall to zero or below here; mktime carries it into the month before. 3 March less
  // 6 days is day -3, which comes out as 25 February in a year that is not a leap year.
  local.tm_mday -= daysBefore;
  // Makes mktime work out summer time for the new date. With today's flag kept, a date across the
  // clock change could come out an hour off, and near midnight on the wrong day.
  local.tm_isdst = -1;
  now = std::mktime(&local);
  localtime_r(&now, &local);
  // The longer format used here, "%Y-%m-%d %H:%M", needs 16 characters and the ending zero. A
  // format whose text does not fit leaves the buffer's contents unspecified, so a longer one needs
  // a larger buffer.
  char text[32];
  std::strftime(text, sizeof text, format, &local);
  return text;
}

std::string Games(int n) {
  return std::to_string(n) + (n == 1 ? " game" : " games");
}

// Need not exist yet, and links are not followed. If the current folder cannot be found the result
// is an empty string, not an exception.
std::string Absolute(const std::string& path) {
  std::error_code ec;
  return fs::absolute(path, ec).string();
}

// " (players there: Ann (4) Bo (1))", with the games when the players come from one record.
std::string PlayersThere(const std::vector<RecordPlayer>& players, bool oneRecord) {
  if (players.empty()) return "";
  std::string text = " (players there:";
  for (const RecordPlayer& p : players) {
    text += " " + ShownName(p.name);
    // The counts are sums over the records with copies included: a game held in two databases
    // would show as two. They are therefore shown for a single record.
    if (oneRecord) text += " (" + std::to_string(p.games) + ")";
  }
  return text + ")";
}

// Matches by key, so a name typed in another case is still found. The result points into players
// and is good while that vector is neither changed nor destroyed; it is null when no key matches.
const RecordPlayer* FindPlayer(const std::vector<RecordPlayer>& players, const std::string& name) {
  const std::string key = PlayerKey(name);
  for (const RecordPlayer& p : players) {
    if (p.key == key) return &p;
  }
  return nullptr;
}

// A name's part of a file name is at most this many bytes: with "report-", a number to tell two
// names apart and ".html" it stays well inside the 255 bytes a file name may have.
constexpr std::size_t kLongestStem = 120;

// A player's name as part of a file name: letters, digits, - _ and any non-ASCII character
// kept, everything else (spaces, slashes, dots) made _; a long name cut (at a character's
// start) to kLongestStem bytes (the page itself shows the whole name). A name the name check
// refuses (read from a file: a control character, a direction override) is put into no file name.
std::string FileStem(const std::string& name) {
  // Several refused names all give this same stem; RunReport's numbering then keeps them apart, as
  // player and player-2.
  if (!WhyNotAPlayerName(name).empty()) return "player";
  std::string stem;
  // Read as unsigned, since with a signed char the bytes of non-ASCII letters are negative and
  // would fail the 0x80 test.
  for (unsigned char c : name) {
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '_' || c >= 0x80;
    stem += keep ? static_cast<char>(c) : '_';
  }
  if (stem.size() > kLongestStem) {
    // stem[cut] is the first byte to be dropped. If it continues a UTF-8 character, the cut moves
    // back to where that character starts: a two-byte letter at bytes 119 and 120 gives a cut at
    // 119, and the letter goes whole rather than leaving half of it in the file name.
    std::size_t cut = kLongestStem;
    while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) --cut;
    stem.resize(cut);
  }
  return stem;
}

// All the files or none: each written to its temporary file first, and only when every one of
// them is whole are they put in place. An empty file is one that could not be made (out of
// memory).
Status WriteAll(const fs::path& out,
                const std::vector<std::pair<std::string, std::string>>& files) {
  std::vector<std::unique_ptr<AtomicFile>> written;
  for (const auto& [name, contents] : files) {
    const std::string target = (out / name).string();
    // Returning from this loop comes before the first Commit, so files of an earlier report are
    // still in place under their names.
    if (contents.empty()) return Error{"cannot make " + target};
    written.push_back(std::make_unique<AtomicFile>(target));
    if (Status w = written.back()->Write(contents); !w) return w;
    if (Status f = written.back()->Flush(); !f) return f;
  }
  for (auto& file : written) {
    if (Status committed = file->Commit(); !committed) return committed;
  }
  return {};
}

void PrintWeakest(const std::map<Fact, FactSummary>& facts, const char* indent) {
  const auto weakest = WeakestFacts(facts);
  if (weakest.empty()) {
    std::cout << indent << "No fact asked " << kJudgedAfter
              << " times or more is learning or not known yet.\n";
    return;
  }
  std::cout << indent << "The five weakest facts:\n";
  int n = 0;
  for (const auto& [f, s] : weakest) {
    std::cout << indent << "  " << ++n << ". " << FactInWords(f, s) << "\n";
  }
}

// The copies of the record at path that were moved aside ("<path>.unreadable-..."), not their
// logs.
std::vector<std::string> MovedAsideCopies(const std::string& path) {
  // Needs a path with its folder, as Forget passes it: the folder is searched for names starting
  // with the record's own. For history.db, history.db.unreadable-1 is taken and history.db itself
  // is not. A folder that cannot be opened gives an empty list.
  std::vector<std::string> copies;
  const std::string prefix = fs::path(path).filename().string() + ".unreadable-";
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(fs::path(path).parent_path(), ec)) {
    const std::string name = e.path().filename().string();
    const bool log = name.ends_with("-wal") || name.ends_with("-journal");
    if (name.starts_with(prefix) && !log) copies.push_back(e.path().string());
  }
  // A folder is listed in no particular order; sorting keeps the printed list the same from run to
  // run.
  std::sort(copies.begin(), copies.end());
  return copies;
}

// "A", "A and B", "A, B and C".
std::string InWords(const std::vector<std::string>& items) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The first item is tested before the last, so a single item, being both, gets no " and "
    // before it.
    text += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
  }
  return text;
}

// Finds the player, asks, deletes, then tells what may still hold the games. Returns 0 only when
// the games are deleted and the log is emptied too; 1 can therefore also follow a deletion that
// was made.
int Forget(const ReportRequest& c) {
  const std::string path = c.history.empty() ? DefaultHistoryPath() : Absolute(c.history);
  std::error_code ec;
  if (!fs::exists(path, ec)) {
    std::cerr << "gorbel: there is no practice record at " << path << "\n";
    return 1;
  }
  // Changes an existing record only: never creates one nor moves one aside.
  std::string notice;
  Result<HistoryStore> store = HistoryStore::Open(path, &notice, HistoryOpening::ForChanging());
  // Printed before the store is checked, so that the notice is seen even when opening failed.
  if (!notice.empty()) std::cerr << "gorbel: " << notice << "\n";
  if (!store) {
    std::cerr << "gorbel: " << store.error() << "\n";
    return 1;
  }
  const Result<std::vector<PlayerSummary>> players = store->Players();
  if (!players) {
    std::cerr << "gorbel: cannot read " << path << ": " << players.error() << "\n";
    return 1;
  }
  std::string listed;
  // Points into players, which must outlive it; the questions and messages below still read from
  // it.
  const PlayerSummary* found = nullptr;
  const std::string key = PlayerKey(c.player);
  for (const PlayerSummary& p : *players) {
    // Gathered during the search so that a refusal can name the players who are there.
    listed += " " + ShownName(p.player) + " (" + std::to_string(p.games) + ")";
    if (p.key == key) found = &p;
  }
  if (found == nullptr) {
    std::cerr << "gorbel: no player " << ShownName(c.player) << " in " << path
              << (listed.empty() ? " (it holds no games)" : " (players there:" + listed + ")")
              << "; nothing deleted\n";
    return 1;
  }
  const std::string who = ShownName(found->player);
  if (found->player != c.player) {
    std::cerr << "gorbel: " << ShownName(c.player) << " is taken as " << who
              << " (names match without regard to case)\n";
  }
  std::vector<std::string> spellings;
  for (const PlayerSummary::Spelling& s : found->spellings) {
    spellings.push_back(ShownName(s.name) + " (" + Games(s.games) + ")");
  }
  const std::string written = InWords(spellings);  // "Zoë (3 games) and ZOË (1 game)"
  const bool several = found->spellings.size() > 1;
  // Left empty, it stands for every spelling of the player. That is the case with --yes, and when
  // the answer is yes; a spelling typed in full narrows the deletion to that one.
  std::string onlyAsWritten;
  const std::string what = Games(found->games) + " of " + who + " from " + path;
  if (!c.yes) {
    // Without a terminal, the next line of a pipe or a file could be taken for consent, so the
    // deletion needs --yes instead.
    if (isatty(STDIN_FILENO) == 0) {
      std::cerr << "gorbel: --forget would delete " << what
                << (several ? " (written " + written + ")" : "")
                << "; there is no terminal to ask on, so nothing was deleted (add --yes to "
                   "delete them)\n";
      return 1;
    }
    if (several) {
      // A record made before names were compared by their keys may hold two children whose
      // names fold together.
      std::cout << "The record writes " << who << " as " << written
                << ": one child, or two whose names are alike?\nType yes to delete all "
                << Games(found->games) << ", or one of the names as written above to delete only "
                << "its games. This cannot be undone: " << std::flush;
    } else {
      std::cout << "Delete " << what
                << "? This cannot be undone. Type yes to delete: " << std::flush;
    }
    std::string answer;
    std::getline(std::cin, answer);
    // Surrounding space is taken off before comparing. The view may point into answer, so answer
    // must stay unchanged while typed is in use.
    const std::string_view typed = TrimmedName(answer);
    // Compared letter for letter, not by key: the spellings of one player share a key, so a key
    // could not tell which was meant.
    const auto spelling =
        std::find_if(found->spellings.begin(), found->spellings.end(),
                     [&](const PlayerSummary::Spelling& s) { return s.name == typed; });
    // Spellings are tried before yes, so the narrower deletion wins: if the record writes a player
    // as Yes and YES, typing YES deletes the games under YES and leaves the others.
    if (several && spelling != found->spellings.end()) {
      onlyAsWritten = spelling->name;
    } else if (PlayerKey(answer) != "yes" && PlayerKey(answer) != "y") {
      std::cout << "Nothing deleted.\n";
      return 1;
    }
  }
  const Result<HistoryStore::Forgotten> forgotten = store->ForgetPlayer(c.player, onlyAsWritten);
  if (!forgotten) {
    std::cerr << "gorbel: cannot delete the record of " << who << " in " << path << ": "
              << forgotten.error() << "\n";
    return 1;
  }
  // The message below takes its count and names from what the deletion reports, not from the
  // summary read before the question, as only one spelling may have gone.
  const int deleted = forgotten->games;
  const bool logEmptied = forgotten->logEmptied;
  std::vector<std::string> names;
  for (const std::string& name : forgotten->names) names.push_back(ShownName(name));
  std::cout << "Deleted the practice record of "
            << (onlyAsWritten.empty() ? who : ShownName(onlyAsWritten)) << " (" << Games(deleted)
            << (several ? ", written " + InWords(names) : "") << ") from " << path << ".\n";
  const std::vector<std::string> copies = MovedAsideCopies(path);
  if (!copies.empty()) {
    std::cout << "Copies of the record moved aside earlier, as they could not be read, are not "
                 "changed and may hold games of "
              << who << ":\n";
    for (const std::string& copy : copies) std::cout << "  " << copy << "\n";
  }
  // Fails although the games are gone from the record, so that a calling script does not take the
  // matter as finished while the log still holds them.
  if (!logEmptied) {
    std::cerr << "gorbel: another program has the record open, so what was deleted is still in "
                 "its log "
              << path << "-wal; close it (a game?) and run this again\n";
    return 1;
  }
  return 0;
}

struct Child {
  // Points into RunReport's list of players and does not own it.
  const RecordPlayer* player;
  std::vector<StoredGame> games;
  std::string stem;  // "" for the single player's report.html
};

}  // namespace

// Little is written until late: wrong names, unreadable records and a single player without games
// end the run before the output folder is made, and the files themselves are written after the
// overwrite check.
int RunReport(const ReportRequest& c) {
  if (c.forget) return Forget(c);
  std::vector<std::string> paths;
  for (const std::string& h : c.histories) paths.push_back(Absolute(h));
  if (paths.empty()) paths.push_back(DefaultHistoryPath());
  std::string source;
  // The records as one text, used in messages and handed to the pages as their source.
  for (const std::string& p : paths) source += (source.empty() ? "" : ", ") + p;

  const RecordSources sources = OpenRecordSources(paths, c.device);
  // Told before the check of opened, so that when nothing could be opened the reasons for each
  // file come first.
  for (const std::string& s : sources.skipped) std::cerr << "gorbel: skipped " << s << "\n";
  for (const std::string& s : sources.leftOut) std::cerr << "gorbel: left out " << s << "\n";
  if (!sources.opened) {
    std::cerr << "gorbel: " << sources.opened.error() << "\n";
    return 1;
  }
  Result<std::vector<RecordPlayer>> players = PlayersOf(sources);
  if (!players) {
    std::cerr << "gorbel: " << players.error() << "\n";
    return 1;
  }
  // The children a class folder forgets stay out, whatever old copies of their games hold.
  for (const std::string& p : paths) {
    std::error_code ec;
    if (!std::filesystem::is_directory(p, ec)) continue;
    const Result<std::vector<std::string>> forgotten = ForgottenChildren(p);
    // A list that cannot be read stops the report; going on would risk showing a child who was to
    // be left out.
    if (!forgotten) {
      std::cerr << "gorbel: " << forgotten.error() << "\n";
      return 1;
    }
    // Has to come before players are chosen: erasing moves the remaining elements, and pointers
    // taken earlier would then name another player or none.
    std::erase_if(*players, [&](const RecordPlayer& player) {
      if (!IsForgotten(*forgotten, player.name)) return false;
      std::cerr << "gorbel: left out " << player.name << ", forgotten in " << p << "/"
                << kClassFolderFile << "\n";
      return true;
    });
  }
  // Counts records read, not paths given: a folder holding one database counts as one record, a
  // folder with two as two.
  const bool oneRecord = RecordCount(sources) == 1;

  // Whose report: the players named, or the class, or the record's only player.
  std::vector<const RecordPlayer*> chosen;
  // With names given this block is skipped, even for a class report, which then covers just the
  // players named.
  if (c.players.empty()) {
    if (c.classReport) {
      for (const RecordPlayer& p : *players) chosen.push_back(&p);
    } else if (players->size() == 1) {
      chosen.push_back(&players->front());
    }
    if (chosen.empty()) {
      if (players->empty()) {
        std::cerr << "gorbel: there are no games in " << source << " yet\n";
      } else {
        std::cerr << "gorbel: " << source << " holds the games of " << players->size()
                  << " players:";
        for (const RecordPlayer& p : *players) {
          std::cerr << " " << ShownName(p.name);
          if (oneRecord) std::cerr << " (" << p.games << ")";
        }
        std::cerr << "\nName whose report to make with --player NAME (repeated for several), "
                     "or make the class's with --class.\n";
      }
      return 1;
    }
  }
  // The loop goes on after an unknown name, so that one run reports all the misspelt names before
  // stopping.
  bool unknown = false;
  for (const std::string& name : c.players) {
    const RecordPlayer* p = FindPlayer(*players, name);
    if (p == nullptr) {
      std::cerr << "gorbel: no games of " << ShownName(name) << " in " << source
                << PlayersThere(*players, oneRecord) << "\n";
      unknown = true;
      continue;
    }
    if (p->name != name) {
      std::cerr << "gorbel: " << ShownName(name) << " is taken as " << ShownName(p->name)
                << " (names match without regard to case)\n";
    }
    // The same player named twice, as Ann and ANN, gives the same pointer and is taken once;
    // otherwise the child's games would enter the tables twice.
    if (std::find(chosen.begin(), chosen.end(), p) == chosen.end()) chosen.push_back(p);
  }
  if (unknown) return 1;
  // A class of one child is not single: it still gets class pages, and its own page carries the
  // child's name and a link back.
  const bool single = chosen.size() == 1 && !c.classReport;

  std::vector<Child> children;
  // Holds the keys of the stems, so that stems differing only in case count as taken, for file
  // systems that treat such names as one file.
  std::set<std::string> stems;
  int duplicates = 0;
  std::vector<std::string> differing;
  for (const RecordPlayer* p : chosen) {
    // duplicates and differing gather over all the children chosen; the messages about them come
    // once, after the loop.
    Result<std::vector<StoredGame>> games = GamesOf(sources, *p, c.since, &duplicates, &differing);
    if (!games) {
      std::cerr << "gorbel: " << games.error() << "\n";
      return 1;
    }
    Child child{p, std::move(*games), ""};
    if (!single) {
      // Two names that make the same file name (Ana B and Ana_B) each keep their own.
      const std::string base = FileStem(p->name);
      child.stem = base;
      // insert fails when the stem is taken, and the next number is tried. After Ana B has taken
      // Ana_B, a player Ana_B gets Ana_B-2, and a third with the same stem passes over -2 and gets
      // -3.
      for (int n = 2; !stems.insert(PlayerKey(child.stem)).second; ++n) {
        child.stem = base + "-" + std::to_string(n);
      }
    }
    // Ends the run for a single player only. In a class or a group the child stays in the list
    // with no games, so the class page can still show the name.
    if (child.games.empty() && single) {
      std::cerr << "gorbel: no games of " << ShownName(p->name)
                << (c.since.empty() ? "" : " since " + c.since) << " in " << source
                << PlayersThere(*players, oneRecord) << "\n";
      return 1;
    }
    children.push_back(std::move(child));
  }
  if (duplicates > 0) {
    std::cout << Games(duplicates) << " found in more than one record counted once.\n";
  }
  for (const std::string& d : differing) std::cerr << "gorbel: " << d << "\n";

  std::error_code ec;
  const fs::path out = c.out.empty() ? fs::current_path(ec) : fs::absolute(c.out, ec);
  if (fs::create_directories(out, ec); ec) {
    std::cerr << "gorbel: cannot make the folder " << out.string() << ": " << ec.message() << "\n";
    return 1;
  }
  // Taken once, so that pages made in the same run carry the same time.
  const std::string madeAt = LocalTime(0, "%Y-%m-%d %H:%M");
  std::vector<std::pair<std::string, std::string>> files;
  // The date six days back, with today, spans seven dates: on the 10th it is the 4th.
  ClassInput classInput{{}, c.since, LocalTime(6, "%Y-%m-%d"), source, madeAt};
  std::vector<StoredGame> all;
  std::vector<WeakFact>
      suggestWeak;  // the single player's weakest facts, for what to practise next
  for (const Child& child : children) {
    const std::string page = single ? "report.html" : "report-" + child.stem + ".html";
    // Done before the test for no games below, so that the class has every chosen child; an empty
    // page name marks one without a page to link to.
    classInput.children.push_back(
        {child.player->name, child.games.empty() ? "" : page, child.games});
    all.insert(all.end(), child.games.begin(), child.games.end());
    // Must stay ahead of the front() and back() calls below, which are undefined on an empty list.
    if (child.games.empty()) {
      std::cout << ShownName(child.player->name) << ": no games"
                << (c.since.empty() ? "" : " since " + c.since) << "\n";
      continue;
    }
    ReportInput in{child.player->name, c.since, source, madeAt, child.games, ""};
    if (c.classReport) in.backLink = "class.html";
    in.severalDevices = RecordCount(sources) > 1 || !sources.lines.empty();
    const std::map<Fact, FactSummary> facts = SummariseFacts(in.games);
    files.emplace_back(page, ReportHtml(in));
    files.emplace_back(single ? "grids.png" : "grids-" + child.stem + ".png",
                       EncodePng(DrawGrids(facts)));
    // GamesOf returns the games oldest first, so the front and back give the span. The first ten
    // characters of the start are its date: "2024-05-10 16:30" gives "2024-05-10".
    std::cout << (single ? "Practice record of " : "") << ShownName(child.player->name) << ": "
              << Games(static_cast<int>(in.games.size())) << ", "
              << in.games.front().game.startedAt.substr(0, 10) << " to "
              << in.games.back().game.startedAt.substr(0, 10) << "\n";
    if (const std::string earlier = EarlierRuleText(in.games); !earlier.empty()) {
      std::cout << "  " << earlier << "\n";
    }
    if (single) {
      PrintWeakest(facts, "");
      suggestWeak = Weigh(WeakestFacts(facts));
    }
  }
  // Reached by a class or several players who all lack games; a single player's run has ended by
  // now.
  if (all.empty()) {
    std::cerr << "gorbel: no games" << (c.since.empty() ? "" : " since " + c.since) << " in "
              << source << "\n";
    return 1;
  }
  files.emplace_back("facts.csv", ForSpreadsheet(FactsCsv(all), c.csvSeparator));
  files.emplace_back("games.csv", ForSpreadsheet(GamesCsv(all), c.csvSeparator));
  if (c.classReport) {
    // Both are put at the front, the page second, so the order becomes class.html, class.csv, the
    // children's files, facts.csv, games.csv. The files are written and listed in that order.
    files.emplace(files.begin(), "class.csv", ForSpreadsheet(ClassCsv(classInput), c.csvSeparator));
    files.emplace(files.begin(), "class.html", ClassHtml(classInput));
    const std::vector<HardFact> hardest = HardestFacts(classInput);
    if (!hardest.empty()) {
      std::cout << "The facts hardest for the class:\n";
      int n = 0;
      for (const HardFact& h : hardest) {
        std::cout << "  " << ++n << ". " << FactText(h.fact) << ": not known by "
                  << h.notKnownBy.size() << ", learning for " << h.learningBy.size() << "\n";
      }
    }
  }
  // The files written must not be a record read (nor its log): those named and those found in
  // a folder, links followed.
  std::vector<std::string> read = paths;
  for (const auto& store : sources.stores) read.push_back(store->path());
  for (const RecordLinesFile& file : sources.lines) read.push_back(file.path);
  for (const auto& file : files) {
    const std::string target = (out / file.first).string();
    for (const std::string& p : read) {
      // The empty part tests the record itself; the others are the files SQLite keeps beside a
      // database in write-ahead mode. Replacing one of them could lose games not yet moved into
      // the database.
      for (const char* part : {"", "-wal", "-shm"}) {
        if (WouldOverwrite(target, p + part)) {
          std::cerr << "gorbel: the report file " << target << " is the practice record " << p
                    << part << ": refusing to overwrite it\n";
          return 2;
        }
      }
    }
  }
  // Comes after the whole check above, so one clash keeps the entire set from being written.
  if (const Status written = WriteAll(out, files); !written) {
    std::cerr << "gorbel: " << written.error() << "\n";
    return 1;
  }
  std::cout << "Wrote:\n";
  for (const auto& file : files) std::cout << "  " << (out / file.first).string() << "\n";
  if (single) {
    // Gives nothing when there is no suggestion to make, and then nothing is printed. front()
    // exists, as single means exactly one child.
    if (auto next = SuggestPractice(suggestWeak, children.front().player->name)) {
      std::cout << PractiseNextText(*next);
    }
  }
  return 0;
}

}  // namespace gq
