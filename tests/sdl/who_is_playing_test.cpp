// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/common/who_is_playing.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace gq {
namespace {

// One input to the question: a key, text typed at a moment (ms), or a click on a button.
struct Typed {
  // A case that needs no particular moment writes only the text, as in Typed{"Dev"}, and so is
  // typed at 0 ms.
  std::string text;
  int ms = 0;
};
// The index is passed on as it stands, so cases may use ones that no button has, such as -1 and 9.
struct Clicked {
  int button;
};
using Input = std::variant<AskKey, Typed, Clicked>;

// The last two members have defaults, so a case that ends in an answer can stop there. Member
// order matters, because the cases below fill it by position.
struct AskCase {
  const char* what;
  bool newPlayers;
  std::vector<Input> inputs;
  std::string answer;  // "" while unanswered
  int chosen = -1;     // the button lit at the end, when unanswered
  // This is compared in every case, so a case that leaves it out also requires that no refusal is
  // showing at the end.
  std::string refusal = "";
};

class WhoIsPlayingTest : public ::testing::TestWithParam<AskCase> {};

TEST_P(WhoIsPlayingTest, Answers) {
  const AskCase& c = GetParam();
  // The buttons follow this order: Ana 0, Ben 1, Bea 2, Cai 3, Zoë 4, and someone else 5 when
  // newPlayers is true. The indices in the cases rest on it.
  WhoIsPlaying q = AskWhoIsPlaying({"Ana", "Ben", "Bea", "Cai", "Zo\u00eb"}, c.newPlayers);
  // With two columns the rows are 0-1, 2-3 and 4-5. Down then Right goes 0, 2, 3 and lands on Cai,
  // so another width would change what the arrow cases expect.
  q.columns = 2;
  for (const Input& in : c.inputs) {
    // A variant holds one alternative at a time, so just one of these three tests passes for an
    // input.
    if (const AskKey* k = std::get_if<AskKey>(&in)) PressAskKey(q, *k);
    if (const Typed* t = std::get_if<Typed>(&in)) TypeAskText(q, t->text, t->ms * kNanosPerMilli);
    if (const Clicked* b = std::get_if<Clicked>(&in)) ClickAskButton(q, b->button);
  }
  // An unanswered question reads as "" here, which is how a case states that nothing has been
  // taken yet.
  EXPECT_EQ(q.answer.value_or(""), c.answer) << c.what;
  if (c.chosen >= 0) {
    EXPECT_EQ(q.chosen, c.chosen) << c.what;
  }
  EXPECT_EQ(q.refusal, c.refusal) << c.what;
}

const AskKey kUp = AskKey::Up, kDown = AskKey::Down, kLeft = AskKey::Left, kRight = AskKey::Right,
             kEnd = AskKey::End, kEnter = AskKey::Enter, kEscape = AskKey::Escape,
             kBack = AskKey::Backspace;

// Three Downs go 0, 2, 4 and then 5, the last button, or stay at 4 when there is no button for
// someone else. "b" then "e" keeps Ben and a further "a" moves to Bea, while "b" twice goes from
// Ben to Bea. Once a name is being typed the indices mean other buttons: 0 is OK and 1 is Back.
// Tests are named by index because the what texts hold spaces, which test names may not.
INSTANTIATE_TEST_SUITE_P(
    Inputs, WhoIsPlayingTest,
    ::testing::Values(
        AskCase{"Enter takes the first name", true, {kEnter}, "Ana"},
        AskCase{"the space bar as well", true, {Typed{" "}}, "Ana"},
        AskCase{"down a row of two, right", true, {kDown, kRight, kEnter}, "Cai"},
        AskCase{"never past the ends", true, {kUp, kLeft, kLeft}, "", 0},
        AskCase{"down past the last row stops at the last", true, {kDown, kDown, kDown}, "", 5},
        AskCase{"a click takes the name", true, {Clicked{3}}, "Cai"},
        AskCase{"a click beside the buttons nothing", true, {Clicked{-1}, Clicked{9}}, "", 0},
        AskCase{"first letters", true, {Typed{"c", 0}, kEnter}, "Cai"},
        AskCase{"letters in a row spell a name", true, {Typed{"b", 0}, Typed{"e", 200}}, "", 1},
        AskCase{"and go on to the next that fits",
                true,
                {Typed{"b", 0}, Typed{"e", 200}, Typed{"a", 400}},
                "",
                2},
        AskCase{"without case", true, {Typed{"Z", 0}, kEnter}, "Zo\u00eb"},
        AskCase{"the same letter again: the next with it",
                true,
                {Typed{"b", 0}, Typed{"b", 100}},
                "",
                2},
        AskCase{
            "after a pause a letter starts again", true, {Typed{"b", 0}, Typed{"a", 2000}}, "", 0},
        AskCase{"a letter no name has: the lit name stays",
                true,
                {Typed{"c", 0}, Typed{"q", 50}},
                "",
                3},
        AskCase{"someone else, a new name",
                true,
                {kEnd, kEnter, Typed{"Dev"}, Typed{" K"}, kBack, Typed{"k"}, kEnter},
                "Dev k"},
        AskCase{"someone else typed as a roster name is that name",
                true,
                {kEnd, kEnter, Typed{"  aNA "}, kEnter},
                "Ana"},
        AskCase{"someone else by a click, OK by a click",
                true,
                {Clicked{5}, Typed{"Eli"}, Clicked{0}},
                "Eli"},
        AskCase{"an empty name is refused, saying why",
                true,
                {kEnd, kEnter, Typed{"  "}, kEnter},
                "",
                5,
                "That name cannot be used: a name cannot be empty."},
        AskCase{"back to the names, lit on someone else",
                true,
                {kEnd, kEnter, Typed{"x"}, kEscape},
                "",
                5},
        AskCase{"Back by a click", true, {Clicked{5}, Clicked{1}, kUp, kEnter}, "Cai"},
        AskCase{"letters while typing are the name's",
                true,
                {kEnd, kEnter, Typed{"c", 0}, kEnter},
                "c"},
        AskCase{"no one else: End is the last name", false, {kEnd, kEnter}, "Zo\u00eb"},
        AskCase{"no one else: no button for it", false, {Clicked{5}, kDown, kDown, kDown}, "", 4}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// Letters find names by their base letters, typed plain or accented, either case.
TEST(WhoIsPlayingTest, FirstLettersFindAccentedNames) {
  // Indices follow the roster below: Élodie 0, Ömer 1, Åsa 2, Łukasz 3, Emil 4. A single "e" stops
  // at Élodie, a second goes on to Emil, and "em" passes over Élodie because her second letter
  // differs.
  const struct {
    // Each string is one call, so {"em"} brings both letters at once and {"e", "e"} brings them
    // one after the other.
    std::vector<std::string> typed;
    int chosen;
  } kCases[] = {
      {{"e"}, 0},      {{"e", "e"}, 4},  {{"o"}, 1}, {{"a"}, 2},       {{"l"}, 3},
      {{"\u00c9"}, 0}, {{"\u00f6m"}, 1}, {{"L"}, 3}, {{"\u0142u"}, 3}, {{"em"}, 4},
  };
  for (const auto& c : kCases) {
    WhoIsPlaying q =
        AskWhoIsPlaying({"\u00c9lodie", "\u00d6mer", "\u00c5sa", "\u0141ukasz", "Emil"}, true);
    int ms = 0;
    // The pieces come 100 ms apart, starting at 100 ms, close enough to count as one run of
    // typing.
    for (const std::string& text : c.typed) TypeAskText(q, text, (ms += 100) * kNanosPerMilli);
    EXPECT_EQ(q.chosen, c.chosen) << c.typed[0] << " (" << c.typed.size() << " typed)";
  }
}

TEST(WhoIsPlayingTest, ANewNameStopsAtTheLongestAndTheButtonsAreTheNamesThenSomeoneElse) {
  WhoIsPlaying q = AskWhoIsPlaying({"Ana"}, true);
  EXPECT_EQ(ButtonCount(q), 2);
  EXPECT_EQ(ButtonText(q, 1), kSomeoneElse);
  PressAskKey(q, AskKey::End);
  PressAskKey(q, AskKey::Enter);
  // The rest of the test types into the name field, so it stops here if End and Enter did not open
  // it.
  ASSERT_TRUE(q.typing);
  // That is 40 characters but 41 bytes in UTF-8, so the limit has to count characters for this to
  // be accepted.
  TypeAskText(q, std::string(39, 'x') + "\u00e9", 0);
  EXPECT_TRUE(q.refusal.empty());
  TypeAskText(q, "y", 0);
  EXPECT_EQ(q.refusal, "A name is at most 40 characters.");
  // The text that went over the limit is dropped and what was typed before it stays whole.
  EXPECT_EQ(q.typed, std::string(39, 'x') + "\u00e9");
  EXPECT_EQ(ButtonCount(AskWhoIsPlaying({"Ana"}, false)), 1);
}

// After a game the last player is lit, so that Enter plays on; a typed name not on the roster
// comes first, as a button of its own.
TEST(WhoIsPlayingTest, AfterAGameTheLastPlayerIsLit) {
  struct Case {
    std::string last;
    std::vector<std::string> names;
    int chosen;
  };
  for (const Case& c :
       {Case{"Ben", {"Ana", "Ben", "Cai"}, 1}, Case{" cAI", {"Ana", "Ben", "Cai"}, 2},
        Case{"Dev", {"Dev", "Ana", "Ben", "Cai"}, 0}, Case{"", {"Ana", "Ben", "Cai"}, 0}}) {
    // " cAI" lights Cai, so spaces around the name and case do not matter. "Dev" is put in front
    // and moves the roster names up by one, and an empty last name leaves the first button lit.
    WhoIsPlaying q = AskNextPlayer({"Ana", "Ben", "Cai"}, true, c.last);
    EXPECT_EQ(q.names, c.names) << c.last;
    EXPECT_EQ(q.chosen, c.chosen) << c.last;
    PressAskKey(q, AskKey::Enter);
    EXPECT_EQ(q.answer.value_or(""), c.names[c.chosen]) << c.last;
  }
}

TEST(WhoIsPlayingTest, PlayingAsSaysThePracticeSetAndTheMode) {
  StartingValues start;
  EXPECT_EQ(PlayingAsLine("Ana", start), "Playing as Ana \u00b7 all tables");
  // Bit n stands for table n, so these two bits read as "tables 7, 8".
  start.practice.tables = (1 << 7) | (1 << 8);
  start.adaptive = true;
  EXPECT_EQ(PlayingAsLine("Ana", start), "Playing as Ana \u00b7 tables 7, 8 \u00b7 adaptive");
  // One bit gives the singular "table 3". The same start is used again, so adaptive has to be
  // switched off below or its words would still be in the line.
  start.practice.tables = 1 << 3;
  start.practice.ops = PracticeOps::Divide;
  start.adaptive = false;
  EXPECT_EQ(PlayingAsLine("Ana", start), "Playing as Ana \u00b7 table 3 \u00b7 dividing only");
}

}  // namespace
}  // namespace gq
