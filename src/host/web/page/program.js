// The program on the page: loading it, its waits (gorbel_library.js calls the page object
// here), its start at the first key or tap (browsers allow sound only after one), its end and
// its start again, and a failure to load said plainly.
'use strict';

(function(GQ) {
  const view = GQ.view;
  const params = new URLSearchParams(window.location.search);
  const overlay = document.getElementById('overlay');
  const overlayTitle = document.getElementById('overlay-title');
  const overlayText = document.getElementById('overlay-text');
  const overlayMore = document.getElementById('overlay-more');
  const message = document.getElementById('message');
  // Still loading after this long: the page says the connection may be slow.
  const kSlowLoadMs = 12000;

  GQ.ShowOverlay = function(title, text, more = '') {
    overlayTitle.textContent = title;
    overlayText.textContent = text;
    overlayMore.textContent = more;
    overlay.hidden = false;
    view.help = false;
  };
  GQ.HideOverlay = function() {
    overlay.hidden = true;
    view.help = false;
  };
  // Paused, the picture is darkened until its problems cannot be read: a child does not think
  // ahead meanwhile.
  GQ.Darken = function(on) {
    overlay.classList.toggle('held', on);
  };

  function SetState(state) {
    view.state = state;
    GQ.tell('state', state);
  }

  // ---- Loading -----------------------------------------------------------------------------

  let startAsked = false;
  let startWaiter = null;
  let restartWaiter = null;

  // A key or tap while loading is taken: the page says the game starts when it is ready.
  const kStartsWhenReady = GQ._('the game starts when it is ready');
  GQ.LoadProgress = function(share) {
    if (view.ready || view.failure) return;
    overlayText.textContent = GQ._('Loading...') + ' ' + Math.floor(100 * share) + '%' +
        (startAsked ? ': ' + kStartsWhenReady : '');
  };
  const slowTimer = window.setTimeout(function() {
    if (!view.ready && !view.failure) {
      overlayMore.textContent = GQ._('This is taking long: the connection may be slow. The game ' +
                                     'starts by itself when it has loaded.');
    }
  }, kSlowLoadMs);

  function Ready() {
    view.ready = true;
    window.clearTimeout(slowTimer);
    GQ.tell('ready');
    if (startAsked) {
      GQ.Start();
    } else {
      GQ.ShowOverlay('Gorbel QEX', GQ.touch ? GQ._('Tap to start') : GQ._('Press a key or tap to start'));
      overlay.classList.add('first');
    }
  }

  // What went wrong and what to do, for the grown-up who set the game up.
  const kFailures = {
    file: ['This copy of the game was opened from a file, and the browser does not let a page ' +
               'opened that way load the game beside it.',
           'Open %f instead, beside this page: it is the whole game in one file, made to be ' +
               'opened from a file, a USB stick or a shared drive. Or put this folder on a web ' +
               'server.'],
    missing: ['The web server does not have the file %s (it answered "%s").',
              'Copy every file of the Gorbel QEX folder to the server, then reload this page.'],
    type: ['The web server sent something else instead of the file %s (it said it was "%s").',
           'Check that %s was copied to the server as it is. The server should send .wasm ' +
               'files as application/wasm and .js files as text/javascript.'],
    network: ['The game\'s files could not be fetched: the network or the server did not answer.',
              'Check the connection, then reload this page.'],
    script: ['The file %s could not be loaded.',
             'Copy every file of the Gorbel QEX folder to the server, and check that it sends ' +
                 '.js files as text/javascript; then reload this page.'],
    browser: ['This browser cannot run the game: it has no WebAssembly.',
              'Use a current Chrome, Edge, Firefox or Safari.'],
    broken: ['The game\'s program stopped while it was starting (%s).',
             'Reload the page. If it happens again, the files on the server may be damaged: ' +
                 'copy them again.'],
  };

  // The program could not be loaded: kind is a key of kFailures, details fill its %s.
  GQ.Fail = function(kind, ...details) {
    if (view.failure) return;
    // Opened from a file, the browser refuses to fetch the files beside the page.
    if (window.location.protocol === 'file:' && ['network', 'missing', 'script'].includes(kind)) {
      kind = 'file';
    }
    // The single-file page as it is released, by the version in the footer.
    const single = 'gorbel-qex-' + document.getElementById('version').textContent.trim() + '.html';
    const [why, todo] = kFailures[kind].map((text) => {
      let i = 0;
      return text.replace(/%s/g, () => String(details[i++] === undefined ? '' : details[i - 1]))
          .replace('%f', single);
    });
    view.failure = why;
    window.clearTimeout(slowTimer);
    GQ.ShowOverlay('The game could not start', why, 'What to do: ' + todo);
    overlay.classList.add('failure');
    GQ.tell('state', 'failed');
  };

  // ---- Start, end, start again -------------------------------------------------------------

  GQ.Start = function() {
    if (view.state !== 'waiting' || view.failure) return;
    // With a class's roster, who is playing is asked first (roster.js).
    if (GQ.roster && GQ.roster.AskFirst('start', GQ.Start)) return;
    startAsked = true;
    if (!view.ready) {
      overlayText.textContent = GQ._('Loading...') + ' ' + kStartsWhenReady;
      overlay.classList.add('taken');
      return;
    }
    SetState('running');
    overlay.classList.remove('first', 'taken');
    GQ.HideOverlay();
    if (startWaiter) {
      const wake = startWaiter;
      startWaiter = null;
      wake();
    }
  };

  GQ.Restart = function() {
    if (view.state !== 'ended' || !restartWaiter) return;
    if (GQ.roster && GQ.roster.AskFirst('restart', GQ.Restart)) return;
    message.textContent = '';
    view.exitStatus = null;
    view.error = '';
    GQ.input.Clear();
    SetState('running');
    GQ.HideOverlay();
    const wake = restartWaiter;
    restartWaiter = null;
    wake();
  };

  function Ended(status, error) {
    GQ.Silence(-Infinity);
    view.exitStatus = status;
    view.error = error;
    SetState('ended');
    if (status === 0) {
      GQ.ShowOverlay(GQ._('Game ended'),
                     GQ.touch ? GQ._('Tap to play again') : GQ._('Press a key or tap to play again'));
    } else {
      message.textContent =
          'The program stopped: ' + error + '. Press a key or tap to start it again.';
    }
    GQ.tell('ended', status, error);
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
    const run = {ticks, input: []};
    view.runs.push(run);
    GQ.tell('run', run);
    return ticks;
  }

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

  const page = {
    now: () => GQ.Now(),
    sleep(ms, wake) {
      const go = () => GQ.WhenGoing(wake);
      if (ms > 0) window.setTimeout(go, ms);
      else NextTurn(go);
    },
    // Woken by a key or a finger on the button; a gamepad's button only by looking, so where the
    // program looks at the button (joystick control on) the wait ends after ms.
    waitForInput(ms, wake) {
      let timer = 0;
      const finish = function() {
        if (GQ.input.arrived !== finish) return;
        GQ.input.arrived = null;
        view.waitingForInput = false;
        window.clearTimeout(timer);
        GQ.WhenGoing(wake);
      };
      GQ.input.arrived = finish;
      view.waitingForInput = true;
      ++view.inputWaits;
      // After a game's end a class's roster asks who plays next; the answer starts the game.
      if (GQ.roster) GQ.roster.AskNext();
      if (GQ.input.KeysWaiting()) NextTurn(finish);
      else if (GQ.input.TakeButtonAsked()) timer = window.setTimeout(finish, ms);
    },
    waitForStart(wake) {
      if (view.state !== 'waiting') NextTurn(wake);
      else startWaiter = wake;
    },
    waitForRestart(wake) {
      restartWaiter = wake;
    },
    takeKey: () => GQ.input.TakeKey(),
    keysWaiting: () => GQ.input.KeysWaiting(),
    nextPlayer: () => !!GQ.roster && GQ.roster.TakeChanged(),
    buttonTaken: () => GQ.input.ButtonTaken(),
    buttonLost: () => GQ.input.ButtonLost(),
    buttonHeld: () => GQ.input.ButtonHeld(),
    input(line) {
      const run = view.runs[view.runs.length - 1];
      if (run) run.input.push(line);
    },
    picture: (atMs, dueMs) => GQ.PictureChanged(atMs, dueMs),
    startTicks: StartTicks,
    startSettings: () => GQ.settings.StartFields(),
    settingRefused: (field, message) => GQ.settings.Refused(field, message),
    startingValues: (json) => GQ.settings.Starting(JSON.parse(json)),
    settingTable: (json) => GQ.settings.Known(JSON.parse(json)),
    runHead: (head, settings) => GQ.settings.RunHead(head, settings),
    tone: (hz, atMs, lengthMs) => GQ.Tone(hz, atMs, lengthMs),
    silence: (atMs) => GQ.Silence(atMs),
    ended: Ended,
    trace: (line) => GQ.TraceLine(line),
    answer: (text) => GQ.notes.answer(text),
    notice: (text) => GQ.notes.show('adaptive', text),
    storedGames: (done) => GQ.record.StoredGames(done),
    catalog: () => GQ.CatalogTable(),
  };

  window.Module = {
    gorbelPage: page,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    onRuntimeInitialized: Ready,
    onAbort(what) {
      if (view.ready) Ended(3, String(what));
      else GQ.Fail('broken', what);
    },
  };
  if (typeof WebAssembly !== 'object') GQ.Fail('browser');
})(window.GorbelQex);
