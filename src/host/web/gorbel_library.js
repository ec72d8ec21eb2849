// The program's calls to the page (declared in web_bridge.h). Each one hands over to the page
// object that gorbel_page.js sets as Module.gorbelPage before the program starts; the waits
// unwind the program's stack meanwhile (Asyncify) so that the page stays responsive.
mergeInto(LibraryManager.library, {
  gq_web_now: function() {
    return Module.gorbelPage.now();
  },
  gq_web_sleep: function(ms) {
    return Asyncify.handleSleep(function(wakeUp) {
      Module.gorbelPage.sleep(ms, wakeUp);
    });
  },
  gq_web_wait_input: function(ms) {
    return Asyncify.handleSleep(function(wakeUp) {
      Module.gorbelPage.waitForInput(ms, wakeUp);
    });
  },
  gq_web_wait_start: function() {
    return Asyncify.handleSleep(function(wakeUp) {
      Module.gorbelPage.waitForStart(wakeUp);
    });
  },
  gq_web_wait_restart: function() {
    return Asyncify.handleSleep(function(wakeUp) {
      Module.gorbelPage.waitForRestart(wakeUp);
    });
  },
  gq_web_stored_games: function() {
    return Asyncify.handleSleep(function(wakeUp) {
      Module.gorbelPage.storedGames(function(text) {
        const size = lengthBytesUTF8(text) + 1;
        const buffer = _malloc(size);
        if (buffer) stringToUTF8(text, buffer, size);
        wakeUp(buffer);
      });
    });
  },
  gq_web_stored_games__deps: ['malloc'],
  gq_web_catalog: function() {
    const text = Module.gorbelPage.catalog();
    const size = lengthBytesUTF8(text) + 1;
    const buffer = _malloc(size);
    if (buffer) stringToUTF8(text, buffer, size);
    return buffer;
  },
  gq_web_catalog__deps: ['malloc'],
  gq_web_take_key: function() {
    return Module.gorbelPage.takeKey();
  },
  gq_web_button_taken: function() {
    Module.gorbelPage.buttonTaken();
  },
  gq_web_button_lost: function() {
    return Module.gorbelPage.buttonLost() ? 1 : 0;
  },
  gq_web_keys_waiting: function() {
    return Module.gorbelPage.keysWaiting() ? 1 : 0;
  },
  gq_web_next_player: function() {
    return Module.gorbelPage.nextPlayer() ? 1 : 0;
  },
  gq_web_button_held: function() {
    return Module.gorbelPage.buttonHeld() ? 1 : 0;
  },
  gq_web_start_ticks: function() {
    return Module.gorbelPage.startTicks() >>> 0;
  },
  gq_web_start_settings: function(buffer, size) {
    const text = Module.gorbelPage.startSettings();
    if (size <= 0) return lengthBytesUTF8(text);
    return stringToUTF8(text, buffer, size);
  },
  gq_web_setting_refused: function(field, message) {
    Module.gorbelPage.settingRefused(field, UTF8ToString(message));
  },
  gq_web_starting_values: function(json) {
    Module.gorbelPage.startingValues(UTF8ToString(json));
  },
  gq_web_setting_table: function(json) {
    Module.gorbelPage.settingTable(UTF8ToString(json));
  },
  gq_web_run_head: function(head, settings) {
    Module.gorbelPage.runHead(UTF8ToString(head), UTF8ToString(settings));
  },
  gq_web_tone: function(hz, atMs, lengthMs) {
    Module.gorbelPage.tone(hz, atMs, lengthMs);
  },
  gq_web_silence: function(atMs) {
    Module.gorbelPage.silence(atMs);
  },
  gq_web_ended: function(status, error) {
    Module.gorbelPage.ended(status, UTF8ToString(error));
  },
  gq_web_input: function(line) {
    Module.gorbelPage.input(UTF8ToString(line));
  },
  gq_web_picture: function(atMs, dueMs) {
    Module.gorbelPage.picture(atMs, dueMs);
  },
  gq_web_answer: function(text) {
    Module.gorbelPage.answer(UTF8ToString(text));
  },
  gq_web_notice: function(text) {
    Module.gorbelPage.notice(UTF8ToString(text));
  },
  gq_web_trace: function(text, length) {
    Module.gorbelPage.trace(UTF8ToString(text, length));
  },
});
