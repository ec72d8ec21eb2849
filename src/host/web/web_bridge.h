#pragma once
// The page's side of the web host, written in JavaScript (gorbel_library.js, which hands each
// call on to the page object of gorbel_page.js). Times are milliseconds as doubles: real ones on
// the page's performance.now() clock, emulated ones since the program started.
#include <cstdint>

extern "C" {

// Real time now, on the page's clock, which stands still while the page holds the game (paused).
double gq_web_now();
// Gives the page the processor for ms (0: just once round its event loop). Asynchronous: the
// program's stack is unwound meanwhile (Asyncify).
void gq_web_sleep(double ms);
// Waits until a key or gamepad input may have arrived, at most ms. Asynchronous.
void gq_web_wait_input(double ms);
// Waits for the first key or click, which also lets the page start its sound. Asynchronous.
void gq_web_wait_start();
// Waits, after the program has ended, for the key that starts it again. Asynchronous.
void gq_web_wait_restart();

// The oldest key the page has queued: a character code 0..255, kWebExtendedKey plus a scan
// code, kWebBreak for Ctrl-Break, or kWebNoKey; plus kWebButtonKey for a key of one of the
// page's buttons, which must reach the game.
int gq_web_take_key();
// The game has read the oldest key of the page's buttons that it had not read yet.
void gq_web_button_taken();
// The game has thrown that key away unread: returns 1 when the page still wants it delivered
// again, 0 when its button has been let go.
int gq_web_button_lost();
// Whether the page has keys queued.
int gq_web_keys_waiting();
// 1 once after a class's next child was chosen at a game's end (someone else than who played),
// else 0.
int gq_web_next_player();
// The gamepad's south button is held.
int gq_web_button_held();
// The PC's tick count since midnight for a new run.
uint32_t gq_web_start_ticks();
// The starting values the page asks for a new run, as "name=value" fields separated by blanks:
// written into buffer (at most size bytes, with the final 0); returns their length. With size 0
// it writes nothing and returns the length they need, without the final 0.
int gq_web_start_settings(char* buffer, int size);
// The field-th (from 0) of those fields is refused; message names the setting, the value and the
// accepted values.
void gq_web_setting_refused(int field, const char* message);
// What the first run will start with, before it starts: {"skill", "range", "minutes",
// "joystick", "tables", "ops", and "mode" when adaptive} as JSON, as the "startup" event gives
// them.
void gq_web_starting_values(const char* json);

// The settings the program knows, before anything else, as JSON: {"settings": [{"name", "menu"
// (the options menu's "setting" event for it, or ""), "line" ("always": every "# settings"
// line writes it, "changed": only when it is not the original's, "never"), "flag" (the command
// line gives it alone, as "y")}], "original": the original's starting values as
// gq_web_starting_values gives them}. The page reads its address and remembers the menu's
// choices by these names.
void gq_web_setting_table(const char* json);
// A new run's recording head, as a recording writes it: its lines ("# ticks N", then
// "# settings ..." when the run starts from other values than the original's) separated by line
// ends; and settings, the "name=value" fields of its "# settings" line ("" for none).
void gq_web_run_head(const char* head, const char* settings);

// A square wave of hz for lengthMs from emulated time atMs; and silence from atMs.
void gq_web_tone(int hz, double atMs, double lengthMs);
void gq_web_silence(double atMs);

// The program has ended; error is empty unless a run-time error ended it.
void gq_web_ended(int status, const char* error);
// An input event the program took, as a line of a headless script ("<ms> key x").
void gq_web_input(const char* line);
// The game has put a new picture, at emulated time atMs, due at real time dueMs: the page
// fetches it at once (gq_web_frame) and draws it.
void gq_web_picture(double atMs, double dueMs);
// Adaptive practice: the asked problem with its answer after a miss ("7 X 8 = 56"), shown over
// the picture for a moment; and a notice for the person playing.
void gq_web_answer(const char* text);
void gq_web_notice(const char* text);
// Adaptive practice: the games the page keeps of its player, as {"player", "games": [...]} or
// {"player", "error"} (report/record_json.h, PageRecordFromJson), in memory the caller frees.
// Asynchronous: the page reads its record meanwhile, for a short time at most.
char* gq_web_stored_games();
// The page's language and its catalog, for the texts the program shows on the page: the code
// ("" for English), U+001E, then the table i18n/language.h's UseTable reads; in memory the caller
// frees.
char* gq_web_catalog();
// One line of the run's trace (JSON, without the line end).
void gq_web_trace(const char* text, int length);

// Called by the page when told of a new picture: the picture as RGBA rows when it has changed
// since the last call, else null.
const uint32_t* gq_web_frame();
}

namespace gq {

inline constexpr int kWebNoKey = -1;
inline constexpr int kWebExtendedKey = 256;
inline constexpr int kWebBreak = 512;
inline constexpr int kWebButtonKey = 1024;

}  // namespace gq
