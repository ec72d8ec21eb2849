// window.gorbel: what the page shows of the run, for people debugging and for the browser test.
// Its names and meanings stay; new ones are added.
'use strict';

(function(GQ) {
  const kMaxTraceLines = 100000;

  const view = {
    state: 'waiting',  // waiting (for the first key or tap), running, ended
    ready: false,      // the program is loaded
    paused: false,     // the game's clock is held (the page is hidden or lost focus, P, F1)
    help: false,       // the help is shown over the picture (F1)
    sheet: '',         // the id of the sheet over the page (record, gate), or ''
    asking: false,     // End game asks "End the game?"
    joystick: false,   // joystick control is on: the space bar and quick taps do not fire
    screen: '',        // the game's screen: title, play, score, menu
    events: {},        // trace events counted by name
    trace: [],         // {run, real, t, ev, line}: real is performance.now() when it came
    keys: [],          // every key value queued for the program
    runs: [],          // each run of the program: {ticks, input: [script lines], settings,
                       // head: [the recording's head lines, from the program]}
    presents: 0,       // pictures put on the canvas
    waitingForInput: false,  // the game waits for a key (or the button): a key now is taken
    inputWaits: 0,     // the waits for input the game has begun
    pictures: [],      // the latest pictures the game handed over: {t, real} as in trace, and
                       // due, the real time of t on the game's schedule
    exitStatus: null,
    error: '',
    failure: '',       // why the program could not be loaded, in the page's words
    scale: [0, 0],     // device pixels per picture pixel, across and down
    audio: {state: 'none', tones: 0, muted: false},
    // The input of a run (the latest by default) as a headless script, for replaying it.
    script(run) {
      const r = view.runs[run === undefined ? view.runs.length - 1 : run];
      if (!r) return '';
      return [...(r.head || []), ...r.input].join('\n') + '\n';
    },
  };
  window.gorbel = view;
  GQ.view = view;

  // A line of the trace, as the program wrote it.
  GQ.TraceLine = function(line) {
    let ev;
    try {
      ev = JSON.parse(line);
    } catch (err) {
      return;
    }
    view.events[ev.ev] = (view.events[ev.ev] || 0) + 1;
    if (view.trace.length >= kMaxTraceLines) view.trace.splice(0, kMaxTraceLines / 2);
    view.trace.push({run: view.runs.length - 1, real: performance.now(), t: ev.t, ev: ev.ev, line});
    GQ.tell('trace', ev, line);
    if (ev.ev === 'screen') {
      view.screen = ev.name;
      GQ.tell('screen', ev.name);
    }
  };
})(window.GorbelQex);
