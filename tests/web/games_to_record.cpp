// The page's stored games (a JSON array, as the page keeps them in IndexedDB) written into a new
// record database as the desktop keeps it, so that the native program plays from the same games
// as a page in a browser test.
//   gorbel_games_to_record GAMES.json HISTORY.sqlite
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "record/store_sqlite.h"
#include "report/record_json.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: gorbel_games_to_record GAMES.json HISTORY.sqlite\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  if (!in) {
    std::cerr << argv[1] << ": cannot read it\n";
    return 1;
  }
  const gq::Result<std::vector<gq::StoredGame>> games = gq::GamesFromJson(text.str());
  if (!games) {
    std::cerr << argv[1] << ": " << games.error() << "\n";
    return 1;
  }
  std::string notice;
  gq::Result<gq::HistoryStore> store = gq::HistoryStore::Open(argv[2], &notice);
  if (!store) {
    std::cerr << argv[2] << ": " << store.error() << "\n";
    return 1;
  }
  for (const gq::StoredGame& g : *games) {
    if (const gq::Status saved = store->SaveGame(g.player, g.game); !saved) {
      std::cerr << argv[2] << ": " << saved.error() << "\n";
      return 1;
    }
  }
  std::cout << games->size() << " games\n";
  return 0;
}
