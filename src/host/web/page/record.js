// The practice record in the browser: every game played on this page adds to the record of the
// player named in the grown-ups' view (or of no one), kept in this browser's IndexedDB and
// nowhere else. The counting, the standings and the CSV files are the desktop's own: the record's
// core is compiled into the program (src/host/web/record_bridge.cpp), this file feeds it the
// trace, keeps the finished games it hands back and draws what it says of them. The game in
// progress is kept in localStorage after each event that counts, so a closed tab or a crash
// keeps what was played (saved at the next visit). Games kept by older pages, which counted
// fewer things, are read by the core as recorded before asks were counted.
//
// The grown-ups' view opens past the gate (gate.js); it shows the grids, the weakest facts, the
// name, and offers facts.csv and games.csv for download.
'use strict';

(function(GQ) {
  const kDatabase = 'gorbel-qex-record';
  const kStore = 'games';
  // A game in progress, by its id: several tabs may play at once.
  const kCurrentPrefix = 'gorbel-qex-record-current:';
  const kPlayerKey = 'gorbel-qex-player';
  const kOffKey = 'gorbel-qex-record-off';

  const view = GQ.view;
  const status = {player: '', recording: true, saved: 0, games: 0, error: ''};
  view.record = status;

  function Read(key) {
    try {
      return window.localStorage.getItem(key);
    } catch (err) {
      return null;
    }
  }
  function Write(key, value) {
    try {
      if (value === null) {
        window.localStorage.removeItem(key);
      } else {
        window.localStorage.setItem(key, value);
      }
    } catch (err) {
      // Storage refused: the game in progress is kept in memory only.
    }
  }
  status.player = Read(kPlayerKey) || '';
  status.recording = Read(kOffKey) !== '1';

  // ---- The store ------------------------------------------------------------------------------

  let database = null;
  function Open() {
    if (database) return database;
    database = new Promise((resolve, reject) => {
      if (!window.indexedDB) return reject(new Error('this browser has no IndexedDB'));
      const request = window.indexedDB.open(kDatabase, 1);
      request.onupgradeneeded = () => {
        const store = request.result.createObjectStore(kStore, {keyPath: 'id'});
        store.createIndex('player', 'player');
      };
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error || new Error('the record cannot be opened'));
      request.onblocked = () => reject(new Error('another page holds the record'));
    });
    database.catch((err) => Failed(err));
    return database;
  }
  function Failed(err) {
    status.error = String(err && err.message || err);
    GQ.notes.show('record', 'This browser could not keep the practice record (' + status.error +
                            '). The games are played, but not recorded.');
  }
  async function Transaction(mode, body) {
    const db = await Open();
    return new Promise((resolve, reject) => {
      const t = db.transaction(kStore, mode);
      let result;
      t.oncomplete = () => resolve(result);
      t.onerror = () => reject(t.error);
      t.onabort = () => reject(t.error || new Error('the save was refused (is the disk full?)'));
      result = body(t.objectStore(kStore));
    });
  }
  // Each game is one record, keyed by its own id, so saving it twice keeps it once.
  async function Save(game) {
    try {
      await Transaction('readwrite', (store) => store.put(game));
      ++status.saved;
      GQ.notes.clear('record');
      Write(kCurrentPrefix + game.id, null);
      GQ.tell('recorded', game);
    } catch (err) {
      Failed(err);
    }
  }
  async function GamesOf(player) {
    const all = await Transaction('readonly', (store) => {
      const request = store.index('player').getAll(player);
      return request;
    });
    return all.result.sort((a, b) => a.startedUnix - b.startedUnix || (a.id < b.id ? -1 : 1));
  }
  async function Forget(player) {
    await Transaction('readwrite', (store) => {
      const request = store.index('player').openCursor(player);
      request.onsuccess = () => {
        const cursor = request.result;
        if (!cursor) return;
        cursor.delete();
        cursor.continue();
      };
    });
  }

  // ---- The record's core, in the program ------------------------------------------------------

  // The program's exports (record_bridge.cpp); null until it has loaded, or after it failed.
  function Core() {
    const M = window.Module;
    return view.ready && !view.failure && M && M._gq_record_feed ? M : null;
  }
  // Text handed to the core goes through one buffer in the program's memory, kept for the next.
  let buffer = 0;
  let bufferSize = 0;
  function Put(M, text) {
    const bytes = M.lengthBytesUTF8(text) + 1;
    if (bytes > bufferSize) {
      if (buffer) M._free(buffer);
      bufferSize = Math.max(bytes, 4096);
      buffer = M._malloc(bufferSize);
      if (!buffer) {
        bufferSize = 0;
        throw new Error('the program has no memory left for the record');
      }
    }
    M.stringToUTF8(text, buffer, bufferSize);
    return bytes - 1;
  }
  // What the grown-ups' view shows of these games (record_json.h), the CSV texts included.
  function CoreView(games) {
    const M = Core();
    if (!M) throw new Error('the game\'s program, which judges the record, has not loaded');
    Put(M, JSON.stringify(games));
    const shown = JSON.parse(M.UTF8ToString(M._gq_record_view(buffer)));
    if (shown.error) throw new Error(shown.error);
    return shown;
  }

  // ---- Counting, from the trace -------------------------------------------------------------

  // The game in progress as the page knows it: its id, its player, whether it is recorded.
  let current = null;
  // After these events the game in progress is kept again.
  const kKeptAfter = new Set(['screen', 'round', 'problem', 'wanted', 'fire', 'attack', 'end']);

  // Games begun in the same millisecond (a trace handed over at once) keep the order they were
  // begun in: the games are sorted by start and id.
  let begun = 0;
  function NewGame() {
    ++begun;
    return {id: Date.now().toString(36) + '-' + begun.toString(36).padStart(6, '0') + '-' +
                Math.random().toString(36).slice(2, 10),
            player: status.player, recording: status.recording};
  }
  function Stored(g, meta) {
    return {...g, id: meta.id, player: meta.player};
  }
  // The game in progress into localStorage, as the core would finish it now ("" when nothing
  // has been played in it yet: then nothing is kept).
  function Keep(M) {
    if (!current || !current.recording) return;
    const text = M.UTF8ToString(M._gq_record_in_progress());
    Write(kCurrentPrefix + current.id, text ? JSON.stringify(Stored(JSON.parse(text), current)) : null);
  }

  function Feed(e, line) {
    const M = Core();
    if (!M || typeof line !== 'string') return;
    const before = current;
    let finished = [];
    try {
      const length = Put(M, line);
      if (M._gq_record_feed(buffer, length)) {
        finished = JSON.parse(M.UTF8ToString(M._gq_record_finished()));
      }
      const started = e.ev === 'screen' && e.name === 'play';
      if (started || !M._gq_record_in_game()) current = started ? NewGame() : null;
      if (before && before !== current) {
        // The game before has ended: saved when something was played in it, else forgotten.
        if (!finished.length || !before.recording) Write(kCurrentPrefix + before.id, null);
        if (before.recording) {
          // One game at a time: a second one (never seen) would get an id of its own.
          finished.forEach((g, i) => Save(Stored(g, i ? {...before, id: before.id + '-' + i} : before)));
        }
      }
      if (current && kKeptAfter.has(e.ev)) Keep(M);
    } catch (err) {
      Failed(err);
    }
  }
  GQ.on('trace', Feed);
  // The page may be closed now: the game in progress is saved as it stands (as closed), and again
  // under the same id if it goes on.
  window.addEventListener('pagehide', () => {
    const M = Core();
    if (!M || !current || !current.recording) return;
    try {
      const text = M.UTF8ToString(M._gq_record_in_progress());
      if (text) Save(Stored(JSON.parse(text), current));
    } catch (err) {
      Failed(err);
    }
  });
  // Games left by a closed tab or a crash, kept while they were played. One still played in
  // another tab is saved as it stands now and again, under the same id, when it ends.
  GQ.on('ready', () => {
    let keys = [];
    try {
      keys = Object.keys(window.localStorage).filter((k) => k.startsWith(kCurrentPrefix));
    } catch (err) {
      return;
    }
    for (const key of keys) {
      try {
        const g = JSON.parse(Read(key));
        // A copy kept by an older page may hold a game not played yet, not ended, with its start.
        if (!g.ending) g.ending = 'closed';
        delete g.startMs;
        if (g.asksCounted || g.hits + g.misses > 0 ||
            Object.values(g.facts).some((f) => f.reachedBuilding > 0)) {
          Save(g);
        } else {
          Write(key, null);
        }
      } catch (err) {
        Write(key, null);
      }
    }
  });

  // ---- The grown-ups' view ------------------------------------------------------------------

  function FactText(op, first, second) {
    return first + (op === 'multiply' ? ' × ' : ' ÷ ') + second;
  }

  function El(tag, attrs = {}, ...children) {
    const e = document.createElement(tag);
    for (const [k, v] of Object.entries(attrs)) {
      if (k === 'text') e.textContent = v; else e.setAttribute(k, v);
    }
    for (const c of children) e.append(c);
    return e;
  }
  // A grid as the core laid it out: each cell coloured by its fact's standing, with the
  // standing's mark and the cell's number.
  function Grid(grid, standings) {
    const multiply = grid.name === 'multiply';
    const table = El('table', {class: 'record-grid'});
    table.append(El('caption', {text: multiply ? 'Multiplication (row × column)'
                                              : 'Division ((row × column) ÷ row)'}));
    const head = El('tr', {}, El('th', {text: multiply ? '×' : '÷'}));
    for (let c = 0; c <= 9; ++c) head.append(El('th', {text: String(c)}));
    table.append(head);
    for (const r of grid.rows) {
      const row = El('tr', {}, El('th', {text: String(r.value)}));
      for (const c of r.cells) {
        const look = standings.find((s) => s.label === c.standing) || {colour: '#ffffff', ink: '#202020'};
        const cell = El('td', {style: `background:${look.colour};color:${look.ink}`,
                               'data-standing': c.standing,
                               title: FactText(grid.name, c.first, c.second) + ' = ' + c.answer + ': ' +
                                      c.standing + (c.words ? '; ' + c.words : '')});
        if (c.mark) cell.append(El('b', {text: c.mark}));
        if (c.number >= 0) cell.append(El('small', {text: String(c.number)}));
        row.append(cell);
      }
      table.append(row);
    }
    return table;
  }
  function Download(name, text) {
    const a = El('a', {href: URL.createObjectURL(new Blob([text], {type: 'text/csv'})), download: name});
    document.body.append(a);
    a.click();
    a.remove();
    window.setTimeout(() => URL.revokeObjectURL(a.href), 10000);
  }

  const gate = document.getElementById('grown-ups');
  const section = El('div', {id: 'record', 'aria-label': 'Practice record'});
  // The button says only whom the record is for; the gate (gate.js) keeps children out.
  const open = El('button', {type: 'button', id: 'record-gate', text: 'For grown-ups'});
  gate.append(open);
  open.addEventListener('mousedown', (e) => e.preventDefault());
  open.addEventListener('click', () => GQ.gate.Ask(Show));

  async function Show() {
    let games = [];
    try {
      games = await GamesOf(status.player);
    } catch (err) {
      Failed(err);
    }
    status.games = games.length;
    let shown = null;
    try {
      shown = CoreView(games);
    } catch (err) {
      Failed(err);
    }
    section.replaceChildren();
    const name = El('input', {type: 'text', id: 'record-player', maxlength: '64',
                              placeholder: 'no name', value: status.player, autocomplete: 'off'});
    name.addEventListener('keydown', (e) => e.stopPropagation());
    name.addEventListener('change', () => {
      status.player = name.value.trim().slice(0, 64);
      Write(kPlayerKey, status.player || null);
      Show();
    });
    const on = El('input', {type: 'checkbox', id: 'record-on'});
    on.checked = status.recording;
    on.addEventListener('change', () => {
      status.recording = on.checked;
      Write(kOffKey, on.checked ? null : '1');
    });
    let hits = 0, misses = 0;
    for (const g of games) {
      hits += g.hits;
      misses += g.misses;
    }
    section.append(
        El('h2', {text: 'Practice record'}),
        El('p', {}, El('label', {for: 'record-player', text: 'Player: '}), name,
           El('span', {class: 'hint', text: ' (the games played here go to this name)'})),
        El('p', {}, on, El('label', {for: 'record-on', text: ' Record the games played on this page'})),
        El('p', {id: 'record-summary', text: games.length === 0
            ? 'No games recorded yet for ' + (status.player || 'no name') + ' in this browser.'
            : games.length + (games.length === 1 ? ' game' : ' games') + ' from ' +
                  games[0].startedAt.slice(0, 10) + ' to ' + games[games.length - 1].startedAt.slice(0, 10) +
                  ': ' + hits + ' hits, ' + misses + ' misses.'}));
    if (shown) {
      const grids = El('div', {class: 'record-grids'}, ...shown.grids.map((g) => Grid(g, shown.standings)));
      const legend = El('ul', {class: 'record-legend'});
      for (const s of shown.standings) {
        legend.append(El('li', {}, El('span', {style: `background:${s.colour};color:${s.ink}`, text: s.mark}),
                         s.label));
      }
      section.append(grids, legend, El('p', {class: 'hint', id: 'record-note', text: shown.note}));
      section.append(El('h3', {text: 'The five weakest facts'}));
      if (shown.weakest.length === 0) {
        section.append(El('p', {text: shown.noWeakest}));
      } else {
        const list = El('ol', {id: 'record-weakest'});
        for (const w of shown.weakest) {
          const fact = FactText(w.operation, w.first, w.second) + ' = ' + w.answer;
          list.append(El('li', {}, El('b', {text: fact}), ' (' + w.standing + '): ' + w.words));
        }
        section.append(list);
      }
      if (shown.practiseNext) {
        section.append(El('p', {id: 'record-next', style: 'white-space: pre-line',
                                text: shown.practiseNext}));
      }
    } else {
      section.append(El('p', {id: 'record-failure',
                              text: 'The record cannot be shown now: ' + status.error}));
    }
    const facts = El('button', {type: 'button', id: 'record-facts', text: 'Download facts.csv'});
    facts.addEventListener('click', () => shown && Download('facts.csv', shown.factsCsv));
    const gamesButton = El('button', {type: 'button', id: 'record-games', text: 'Download games.csv'});
    gamesButton.addEventListener('click', () => shown && Download('games.csv', shown.gamesCsv));
    facts.disabled = gamesButton.disabled = !shown;
    const forget = El('button', {type: 'button', id: 'record-forget', text: 'Delete this record'});
    forget.addEventListener('click', async () => {
      if (!window.confirm('Delete every game of ' + (status.player || 'no name') + ' in this browser?')) return;
      try {
        await Forget(status.player);
      } catch (err) {
        Failed(err);
      }
      Show();
    });
    const close = El('button', {type: 'button', id: 'record-close', text: 'Close'});
    close.addEventListener('click', () => GQ.sheet.Close());
    section.append(El('p', {class: 'record-actions'}, facts, ' ', gamesButton, ' ', forget, ' ', close),
                   El('p', {class: 'hint', text: 'Kept in this browser only; nothing is sent anywhere.'}));
    GQ.sheet.Open(section);  // the game waits while the grown-up looks
    GQ.tell('record-shown');
  }
  // For tests and for people debugging: the CSV texts of the shown player's record.
  status.csv = async () => {
    const shown = CoreView(await GamesOf(status.player));
    return {facts: shown.factsCsv, games: shown.gamesCsv};
  };
})(window.GorbelQex);
