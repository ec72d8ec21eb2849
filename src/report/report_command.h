#pragma once
#include <string>
#include <vector>

namespace gq {

// What `gorbel report` was asked for (the command line's report options).
struct ReportRequest {
  std::string player;                  // the first --player; "" is the account's user name
  std::string history;                 // the first --history; "" is the default database
  std::vector<std::string> players;    // every --player, in order
  std::vector<std::string> histories;  // every --history (a file or a folder), in order
  bool classReport = false;            // --class
  bool forget = false;                 // delete the player's record instead
  bool yes = false;                    // --forget asks nothing
  std::string since;                   // YYYY-MM-DD; "" for every game
  std::string out;                     // the folder for the files; "" is the current folder
  char csvSeparator = ',';             // of the CSV files' fields: ',' or ';'
  std::string device;                  // this computer's name, for the games of its databases
};

// gorbel report: writes a player's report files, or deletes the player's record (--forget).
// Returns the exit status.
int RunReport(const ReportRequest& c);

}  // namespace gq
