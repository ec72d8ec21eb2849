// The PC keyboard, a tap on the picture, and joystick button 1 (a gamepad's bottom button, or a
// finger held on the picture or on Fire). Every key or tap goes through GorbelQex.Press, which
// first starts the program, starts it again or ends a pause; only then do keys reach the game.
'use strict';

(function(GQ) {
  const view = GQ.view;
  const kExtended = 256;
  const kBreak = 512;
  const kSpace = 32;
  const kCtrlC = 3;
  const kCtrlP = 16;
  const kButtonKey = 1024;  // a key of the page's buttons: it must reach the game
  const kMaxQueuedKeys = 64;

  const kCharacterCodes = {Enter: 13, Escape: 27, Backspace: 8};
  const kScanCodes = {
    F1: 59, F2: 60, F3: 61, F4: 62, F5: 63, F6: 64, F7: 65, F8: 66, F9: 67, F10: 68,
    Home: 71, ArrowUp: 72, PageUp: 73, ArrowLeft: 75, ArrowRight: 77, End: 79,
    ArrowDown: 80, PageDown: 81, Insert: 82, Delete: 83,
  };
  // Game keys whose browser meaning is kept: F5 still reloads the page.
  const kKeptForBrowser = new Set(['F5']);

  // The PC key of a keydown: a character code, kExtended + scan code, kBreak, or null for a
  // key the PC does not have or a browser shortcut. Letters and signs follow the layout
  // (event.key); Ctrl with a letter gives the control codes 1..26.
  function PcKeyOf(e) {
    if (e.metaKey) return null;
    const altGraph = e.getModifierState && e.getModifierState('AltGraph');
    if (e.altKey && !altGraph) return null;
    if (e.ctrlKey && (e.code === 'Pause' || e.key === 'Pause' || e.key === 'Cancel')) {
      return kBreak;
    }
    if (e.ctrlKey && !altGraph) {
      if (e.shiftKey) return null;
      let letter = e.key.length === 1 ? e.key.toLowerCase() : '';
      if (!(letter >= 'a' && letter <= 'z')) {
        // A layout without Latin letters: the key's place on the keyboard.
        const m = /^Key([A-Z])$/.exec(e.code);
        letter = m ? m[1].toLowerCase() : '';
      }
      return letter ? letter.charCodeAt(0) - 96 : null;
    }
    if (e.key in kCharacterCodes) return kCharacterCodes[e.key];
    if (e.key in kScanCodes) return kExtended + kScanCodes[e.key];
    if (e.key.length === 1) {
      const c = e.key.charCodeAt(0);
      if (c >= 32 && c <= 126) return c;
    }
    return null;
  }

  // ---- What the program takes --------------------------------------------------------------

  const queue = [];
  // The buttons whose keys the game has not read yet, oldest first: {element, screen}.
  const waiting = [];
  function LetGo(w) {
    if (w && w.element) w.element.classList.remove('waiting');
  }
  GQ.input = {
    arrived: null,  // the program's wait for input, woken when a key or the button comes
    TakeKey() {
      return queue.length > 0 ? queue.shift() : -1;
    },
    KeysWaiting() {
      return queue.length > 0;
    },
    Clear() {
      queue.length = 0;
      for (const w of waiting.splice(0)) LetGo(w);
    },
    // The game has read the oldest button's key.
    ButtonTaken() {
      LetGo(waiting.shift());
    },
    // The game threw the oldest button's key away unread: it is delivered again while the game
    // shows the screen the button was pressed on.
    ButtonLost() {
      if (waiting.length > 0 && waiting[0].screen === view.screen) return true;
      LetGo(waiting.shift());
      return false;
    },
    // Asked only where joystick control is on. Only then does the page look at gamepads: once a
    // page does, the browser keeps polling them.
    ButtonHeld() {
      buttonAsked = true;
      return held.size > 0 || GamepadButtonHeld();
    },
    // Whether the program has asked for the button since this was last called.
    TakeButtonAsked() {
      const asked = buttonAsked;
      buttonAsked = false;
      return asked;
    },
  };
  let buttonAsked = false;

  function Arrived() {
    if (GQ.input.arrived) GQ.input.arrived();
  }

  // A key or a tap (key null: a tap that is no key). Returns whether it reached the game.
  // fromButton: the key of a button of the page (element, or null for the picture), which the
  // game is to read, not throw away while it empties its buffer; the button looks pressed
  // until then.
  GQ.Press = function(key, fromButton = undefined) {
    if (GQ.sheet.open) return false;
    // While a class's roster asks who plays next, nothing reaches the game.
    if (GQ.roster && GQ.roster.asking && view.state === 'running') return false;
    if (view.paused) {
      GQ.Resume();
      // Whoever presses Ctrl-C or Ctrl-Break means it, paused or not: the game takes it.
      if (key !== kCtrlC && key !== kBreak) return false;
    }
    if (view.state === 'waiting') {
      GQ.Start();
      return false;
    }
    if (view.state === 'ended') {
      GQ.Restart();
      return false;
    }
    if (view.state !== 'running' || key === null) return false;
    if (key === kCtrlP && ['title', 'score'].includes(view.screen) && !pastGate) {
      // The options menu is for grown-ups: Ctrl+P reaches the game past the gate.
      GQ.gate.Ask(() => {
        GQ.Resume();
        GQ.PressPastGate(kCtrlP);
      }, () => GQ.Resume());
      return false;
    }
    if (queue.length >= kMaxQueuedKeys) return true;
    if (fromButton !== undefined) {
      queue.push(key | kButtonKey);
      waiting.push({element: fromButton, screen: view.screen});
      if (fromButton) fromButton.classList.add('waiting');
    } else {
      queue.push(key);
    }
    view.keys.push(key);
    Arrived();
    return true;
  };

  // Ctrl+P (the options menu) from the page itself, which needs no gate.
  let pastGate = false;
  GQ.PressPastGate = function(key) {
    pastGate = true;
    try {
      return GQ.Press(key, null);
    } finally {
      pastGate = false;
    }
  };

  // ---- Joystick button 1 -------------------------------------------------------------------

  // The pointers (fingers, the mouse) holding the button down, and since when. A quick tap holds
  // it for kShortestHoldMs all the same: the game looks at the button only now and then.
  const kShortestHoldMs = 150;
  const held = new Map();
  GQ.HoldButton = function(pointerId) {
    held.set(pointerId, performance.now());
    Arrived();
  };
  GQ.ReleaseButton = function(pointerId) {
    if (!held.has(pointerId)) return;
    const left = held.get(pointerId) + kShortestHoldMs - performance.now();
    if (left > 0) {
      window.setTimeout(() => GQ.ReleaseButton(pointerId), left + 1);
      return;
    }
    held.delete(pointerId);
    Arrived();
  };
  for (const name of ['pointerup', 'pointercancel']) {
    window.addEventListener(name, (e) => GQ.ReleaseButton(e.pointerId), true);
  }

  function GamepadButtonHeld() {
    if (!navigator.getGamepads) return false;
    for (const pad of navigator.getGamepads()) {
      // The standard mapping's button 0 is the bottom one of the right-hand four.
      if (pad && pad.connected !== false && pad.buttons && pad.buttons[0] &&
          pad.buttons[0].pressed) {
        return true;
      }
    }
    return false;
  }

  // ---- Keys, taps and clicks ---------------------------------------------------------------

  // The page's own controls keep Enter and Space (and Tab moves between them).
  function IsControl(target) {
    return target instanceof Element && target.closest('button, summary, a, input, select') !== null;
  }

  // The window's own keys, as the desktop has them: P or Pause pauses, M turns the sound on or
  // off, F1 shows the help over the picture. None is a key of the game. Paused, P and F1 go on
  // as any key does (F1 first shows the help in place of "Paused").
  function WindowKey(e) {
    if (e.ctrlKey || e.altKey || e.metaKey) return false;
    const letter = e.key.length === 1 ? e.key.toLowerCase() : '';
    if (letter === 'm') {
      e.preventDefault();
      if (!e.repeat) GQ.ToggleMute();
      return true;
    }
    const pause = letter === 'p' || e.key === 'Pause';
    if (!pause && e.key !== 'F1') return false;
    e.preventDefault();
    if (e.repeat) return true;
    GQ.StartAudio();
    if (e.key === 'F1' && view.paused && !view.help) {
      GQ.ShowHelp();
    } else if (!view.paused && view.state === 'running') {
      GQ.Pause(pause ? 'key' : 'help');
    } else if (e.key === 'F1' && view.state !== 'running' && !view.help) {
      GQ.ShowHelp();
    } else {
      GQ.Press(null);
    }
    return true;
  }

  window.addEventListener('keydown', function(e) {
    if (GQ.sheet.open) {
      GQ.sheet.Key(e);
      return;
    }
    if (e.altKey && e.key === 'Enter' && !e.ctrlKey && !e.metaKey) {
      e.preventDefault();
      if (!e.repeat) GQ.ToggleFullscreen();
      return;
    }
    if (e.key === 'Tab') return;
    if ((e.key === 'Enter' || e.key === ' ') && IsControl(e.target)) return;
    if (e.target instanceof Element && e.target.closest('input[type=text]')) return;  // typing
    if (WindowKey(e)) return;
    const key = PcKeyOf(e);
    if (key === null) return;
    if (!kKeptForBrowser.has(e.key)) e.preventDefault();
    GQ.StartAudio();
    GQ.Press(key);
  }, true);

  // A tap or click on the picture is the space bar, and holds the button while it lasts. Off
  // the play screen it is the page's "any key", which the game is to read.
  const frame = document.getElementById('frame');
  frame.addEventListener('pointerdown', function(e) {
    if (e.button > 0 || view.failure) return;
    e.preventDefault();
    GQ.StartAudio();
    const pressed = view.screen === 'play' ? GQ.Press(kSpace) : GQ.Press(kSpace, null);
    if (pressed) GQ.HoldButton(e.pointerId);
  });
  // Elsewhere on the page (not on a control), a tap starts, starts again or goes on (though
  // after a sheet over the page only a tap on the picture goes on). At the title and the score
  // screen a tap round the picture or the game's buttons is the picture's "any key" too.
  const stage = document.getElementById('stage');
  const deck = document.getElementById('deck');
  window.addEventListener('pointerdown', function(e) {
    if (frame.contains(e.target) || IsControl(e.target) || view.failure || GQ.sheet.open) return;
    if (view.paused && GQ.pausedBy === 'sheet') return;
    if (view.paused || view.state !== 'running') {
      GQ.Press(null);
    } else if (['title', 'score'].includes(view.screen) && e.button <= 0 &&
               (stage.contains(e.target) || deck.contains(e.target))) {
      e.preventDefault();
      GQ.StartAudio();
      GQ.Press(kSpace, null);
    }
  });

  // A click comes at the end of a tap, on what is under the finger then. Where a press acted at
  // once and the page moved under the finger (a screen came, a sheet opened), it would land on
  // another control than the one pressed (Sound, Cancel): a click off the element the pointer
  // went down on is no one's, and is dropped. (A label's click passed on to its control, and
  // clicks from the keyboard, have no pointer of their own.)
  let downOn = null;
  window.addEventListener('pointerdown', (e) => {
    downOn = e.target instanceof Node ? e.target : null;
  }, true);
  window.addEventListener('click', function(e) {
    const on = e.target;
    if (e.detail === 0 || !downOn || !(on instanceof Node)) return;
    if (downOn.contains(on) || on.contains(downOn)) return;
    const label = downOn instanceof Element ? downOn.closest('label') : null;
    if (label && label.control === on) return;
    e.preventDefault();
    e.stopImmediatePropagation();
  }, true);
  // Some tablet browsers start sound only at the end of a touch, or at a click.
  for (const name of ['touchend', 'click']) {
    window.addEventListener(name, function() {
      if (view.state !== 'waiting') GQ.StartAudio();
    }, {capture: true, passive: true});
  }
})(window.GorbelQex);
