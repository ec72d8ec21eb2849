// The page around the game: the picture on the canvas, the PC keyboard, the speaker on WebAudio,
// the gamepad as joystick button 1, and the waits of the program (gorbel_library.js calls in
// here). window.gorbel shows what goes on, for people debugging and for the browser test.
'use strict';

(function() {
  const kWidth = 320;
  const kHeight = 200;
  const kNoKey = -1;
  const kExtended = 256;
  const kBreak = 512;
  const kMaxQueuedKeys = 64;
  const kMaxTraceLines = 100000;

  const params = new URLSearchParams(window.location.search);
  const canvas = document.getElementById('screen');
  const context2d = canvas.getContext('2d', {alpha: false});
  const image = context2d.createImageData(kWidth, kHeight);
  const stage = document.getElementById('stage');
  const overlay = document.getElementById('overlay');
  const overlayTitle = document.getElementById('overlay-title');
  const overlayText = document.getElementById('overlay-text');
  const message = document.getElementById('message');
  const soundButton = document.getElementById('sound');

  // What the page shows of the run, for debugging and tests.
  const view = {
    state: 'waiting',  // waiting (for the first key or click), running, ended
    ready: false,      // the program is loaded
    screen: '',        // the game's screen: title, play, score, menu
    events: {},        // trace events counted by name
    trace: [],         // {run, real, t, ev, line}: real is performance.now() when it came
    keys: [],          // every key value queued for the program
    runs: [],          // each run of the program: {ticks, input: [script lines]}
    presents: 0,       // pictures put on the canvas
    exitStatus: null,
    error: '',
    scale: [0, 0],     // device pixels per picture pixel, across and down
    audio: {state: 'none', tones: 0, muted: false},
    // The input of a run (the latest by default) as a headless script, for replaying it.
    script(run) {
      const r = view.runs[run === undefined ? view.runs.length - 1 : run];
      return r ? ['# ticks ' + r.ticks, ...r.input].join('\n') + '\n' : '';
    },
  };
  window.gorbel = view;

  // ---- The picture -------------------------------------------------------------------------

  // Whole device pixels per picture pixel, about 6 down for every 5 across: the 320x200
  // picture fills a 4:3 screen like a PC monitor, and every pixel stays crisp.
  function Layout() {
    const dpr = window.devicePixelRatio || 1;
    const roomX = Math.floor(stage.clientWidth * dpr);
    const roomY = Math.floor(stage.clientHeight * dpr);
    let sx = 0;
    let sy = 0;
    for (let x = 1; x <= 64; ++x) {
      const y = Math.round(x * 6 / 5);
      if (kWidth * x > roomX || kHeight * y > roomY) break;
      sx = x;
      sy = y;
    }
    let width;
    let height;
    if (sx > 0) {
      width = kWidth * sx / dpr;
      height = kHeight * sy / dpr;
    } else {
      // Smaller than the picture itself: fit at 4:3 and let it blur.
      const fit = Math.max(1, Math.min(stage.clientWidth / 4, stage.clientHeight / 3));
      width = 4 * fit;
      height = 3 * fit;
    }
    canvas.style.width = width + 'px';
    canvas.style.height = height + 'px';
    view.scale = [sx, sy];
  }
  window.addEventListener('resize', Layout);
  if (window.ResizeObserver) new ResizeObserver(Layout).observe(stage);
  Layout();

  function AnimationFrame() {
    window.requestAnimationFrame(AnimationFrame);
    if (!view.ready) return;
    const pixels = Module._gq_web_frame();
    if (pixels === 0) return;
    image.data.set(Module.HEAPU8.subarray(pixels, pixels + kWidth * kHeight * 4));
    context2d.putImageData(image, 0, 0);
    ++view.presents;
  }
  context2d.fillStyle = '#000';
  context2d.fillRect(0, 0, kWidth, kHeight);
  window.requestAnimationFrame(AnimationFrame);

  function ShowOverlay(title, text) {
    overlayTitle.textContent = title;
    overlayText.textContent = text;
    overlay.hidden = false;
  }

  // ---- The keyboard ------------------------------------------------------------------------

  const kCharacterCodes = {Enter: 13, Escape: 27, Backspace: 8, Tab: 9};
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

  const keyQueue = [];
  let inputWaiter = null;
  let startWaiter = null;
  let restartWaiter = null;

  function QueueKey(key) {
    if (keyQueue.length >= kMaxQueuedKeys) return;
    keyQueue.push(key);
    view.keys.push(key);
    if (inputWaiter) inputWaiter();
  }

  function Start() {
    if (view.state !== 'waiting') return;
    view.state = 'running';
    overlay.hidden = true;
    StartAudio();
    if (startWaiter) {
      const wake = startWaiter;
      startWaiter = null;
      wake();
    }
  }

  function Restart() {
    if (view.state !== 'ended' || !restartWaiter) return;
    view.state = 'running';
    overlay.hidden = true;
    message.textContent = '';
    view.exitStatus = null;
    view.error = '';
    keyQueue.length = 0;
    const wake = restartWaiter;
    restartWaiter = null;
    wake();
  }

  window.addEventListener('keydown', function(e) {
    const key = PcKeyOf(e);
    if (view.state === 'running') {
      if (key === null) return;
      if (!kKeptForBrowser.has(e.key)) e.preventDefault();
      QueueKey(key);
    } else if (key !== null) {
      // The key that starts the program (or starts it again) is not a key of the game.
      if (!kKeptForBrowser.has(e.key)) e.preventDefault();
      if (view.state === 'waiting') Start();
      else Restart();
    }
  }, true);
  window.addEventListener('pointerdown', function(e) {
    if (e.target === soundButton) return;
    if (view.state === 'waiting') Start();
    else if (view.state === 'ended') Restart();
  });

  // ---- The gamepad -------------------------------------------------------------------------

  function ButtonHeld() {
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

  // ---- The speaker -------------------------------------------------------------------------

  // Tones are laid on the audio clock: emulated time anchorT sounds at audio time anchorAudio,
  // a little ahead of now so that a tone is never cut at its start. A tone that follows the
  // one in progress starts where that one ends, without a gap.
  const audio = {
    context: null,
    gain: null,
    lead: 0.03,
    anchored: false,
    anchorAudio: 0,
    anchorT: 0,
    lastEndT: -1,
    lastEndAudio: 0,
    sounding: [],
  };
  const kVolume = 0.08;

  function StartAudio() {
    const AudioContextType = window.AudioContext || window.webkitAudioContext;
    if (!AudioContextType || audio.context) return;
    try {
      audio.context = new AudioContextType();
      audio.gain = audio.context.createGain();
      audio.gain.gain.value = view.audio.muted ? 0 : kVolume;
      audio.gain.connect(audio.context.destination);
      audio.context.onstatechange = function() {
        view.audio.state = audio.context.state;
      };
      view.audio.state = audio.context.state;
      audio.context.resume();
    } catch (err) {
      console.warn('gorbel: no sound:', err);
      audio.context = null;
    }
  }

  function AudioTimeOf(atMs) {
    return audio.anchorAudio + (atMs / 1000 - audio.anchorT);
  }

  function Tone(hz, atMs, lengthMs) {
    const ctx = audio.context;
    if (!ctx) return;
    const now = ctx.currentTime;
    let start;
    if (Math.abs(atMs - audio.lastEndT) < 1e-3 && audio.lastEndAudio >= now) {
      start = audio.lastEndAudio;
    } else {
      start = AudioTimeOf(atMs);
      if (!audio.anchored || start < now + audio.lead / 2 || start > now + 4 * audio.lead) {
        audio.anchored = true;
        audio.anchorAudio = now + audio.lead;
        audio.anchorT = atMs / 1000;
        start = audio.anchorAudio;
      }
    }
    const end = start + lengthMs / 1000;
    const osc = ctx.createOscillator();
    osc.type = 'square';
    osc.frequency.value = hz;
    osc.connect(audio.gain);
    osc.start(start);
    osc.stop(end);
    audio.sounding = audio.sounding.filter((s) => s.end > now);
    audio.sounding.push({osc, start, end});
    audio.lastEndT = atMs + lengthMs;
    audio.lastEndAudio = end;
    ++view.audio.tones;
  }

  function Silence(atMs) {
    const ctx = audio.context;
    if (!ctx) return;
    const now = ctx.currentTime;
    const at = audio.anchored ? Math.max(now, AudioTimeOf(atMs)) : now;
    for (const s of audio.sounding) {
      if (s.end <= at) continue;
      try {
        s.osc.stop(at);  // before its start, a tone does not sound at all
      } catch (err) {
        // Already stopped.
      }
    }
    audio.sounding = [];
    audio.lastEndT = -1;
  }

  soundButton.addEventListener('mousedown', (e) => e.preventDefault());
  soundButton.addEventListener('click', function() {
    view.audio.muted = !view.audio.muted;
    soundButton.textContent = view.audio.muted ? 'Sound: off' : 'Sound: on';
    if (audio.gain) audio.gain.gain.value = view.audio.muted ? 0 : kVolume;
  });

  // ---- The program's waits -----------------------------------------------------------------

  // A turn of the event loop without the 4 ms floor of nested timers.
  const turnQueue = [];
  const channel = new MessageChannel();
  channel.port1.onmessage = function() {
    const wake = turnQueue.shift();
    if (wake) wake();
  };
  function NextTurn(wake) {
    turnQueue.push(wake);
    channel.port2.postMessage(0);
  }

  function TraceLine(line) {
    let ev;
    try {
      ev = JSON.parse(line);
    } catch (err) {
      return;
    }
    view.events[ev.ev] = (view.events[ev.ev] || 0) + 1;
    if (ev.ev === 'screen') view.screen = ev.name;
    if (view.trace.length >= kMaxTraceLines) view.trace.splice(0, kMaxTraceLines / 2);
    view.trace.push({run: view.runs.length - 1, real: performance.now(), t: ev.t, ev: ev.ev, line});
  }

  function Ended(status, error) {
    Silence(-Infinity);
    view.state = 'ended';
    view.exitStatus = status;
    view.error = error;
    if (status === 0) {
      ShowOverlay('Game ended', 'press a key to play again');
    } else {
      message.textContent =
          'The program stopped: ' + error + '. Press a key or click to start it again.';
    }
  }

  // A new run starts: its tick count of the PC timer (1193182 / 65536 a second) since local
  // midnight, unless the page's address fixes it (?ticks=N) to make the run repeatable.
  function StartTicks() {
    let ticks;
    if (params.has('ticks')) {
      ticks = Number(params.get('ticks')) >>> 0;
    } else {
      const d = new Date();
      const seconds = d.getHours() * 3600 + d.getMinutes() * 60 + d.getSeconds() +
          d.getMilliseconds() / 1000;
      ticks = Math.floor(seconds * 1193182 / 65536);
    }
    view.runs.push({ticks, input: []});
    return ticks;
  }

  const page = {
    sleep(ms, wake) {
      if (ms > 0) window.setTimeout(wake, ms);
      else NextTurn(wake);
    },
    waitForInput(ms, wake) {
      let timer = 0;
      const finish = function() {
        if (inputWaiter !== finish) return;
        inputWaiter = null;
        window.clearTimeout(timer);
        wake();
      };
      inputWaiter = finish;
      if (keyQueue.length > 0) NextTurn(finish);
      else timer = window.setTimeout(finish, ms);
    },
    waitForStart(wake) {
      if (view.state !== 'waiting') NextTurn(wake);
      else startWaiter = wake;
    },
    waitForRestart(wake) {
      restartWaiter = wake;
    },
    takeKey() {
      return keyQueue.length > 0 ? keyQueue.shift() : kNoKey;
    },
    keysWaiting() {
      return keyQueue.length > 0;
    },
    input(line) {
      const run = view.runs[view.runs.length - 1];
      if (run) run.input.push(line);
    },
    buttonHeld: ButtonHeld,
    startTicks: StartTicks,
    tone: Tone,
    silence: Silence,
    ended: Ended,
    trace: TraceLine,
  };

  window.Module = {
    canvas: canvas,
    gorbelPage: page,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    onRuntimeInitialized: function() {
      view.ready = true;
    },
  };
})();
