/*
 * Runs the program as a state machine in which a step does its screen or play operation and
 * returns the Next value naming its successor, while other shared state travels in the Game
 * object.
 */
#include "screens/game_cycle.h"

#include "effects/gorbel_fire.h"
#include "effects/ship_attack.h"
#include "play/game_loop.h"
#include "play/round.h"
#include "play/ship_advance.h"
#include "resources/startup.h"
#include "screens/options_menu.h"
#include "screens/score_screen.h"
#include "screens/title.h"
#include "state/game.h"

namespace gq {

Next RunStep(Game& g, Next step) {
  switch (step) {
    case Next::TitleWait:
      return TitleWait(g);
    case Next::OptionsMenu:
      return OptionsMenu(g);
    case Next::ReturnToTitle:
      return ReturnToTitle(g);
    case Next::StartNewGame:
      return StartNewGame(g);
    case Next::ShowScoreScreen:
      return ShowScoreScreen(g);
    case Next::StartRound:
      return StartRound(g);
    case Next::ChooseWantedAnswer:
      return ChooseWantedAnswer(g);
    case Next::GameTick:
      return GameTick(g);
    case Next::AdvanceShip:
      return AdvanceShip(g);
    case Next::GorbelFire:
      return GorbelFire(g);
    case Next::RecordHit:
      return RecordHit(g);
    case Next::RecordMiss:
      return RecordMiss(g);
    case Next::ShipAttack:
      return ShipAttack(g);
    case Next::QuitGame:
      QuitGame(g);
  }
  // QuitGame is declared noreturn, so control falls out of the switch just for a value that has no
  // case here, and such a value leads back to the title.
  return Next::TitleWait;
}

void RunGameProgram(Game& g) {
  Startup(g);
  Next step = Next::TitleWait;
  while (true) step = RunStep(g, step);
}

}  // namespace gq
