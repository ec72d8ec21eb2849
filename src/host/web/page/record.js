// The practice record in the browser: every game played on this page adds to the record of the
// player named in the grown-ups' view (or of no one), kept in this browser's IndexedDB and
// nowhere else. It counts from the trace events exactly as the desktop record does
// (src/record/game_recorder.cpp): per fact as printed, the ships that carried it, the hits when
// it was the wanted answer's ship, the shots at it while another answer was wanted, the ships
// that reached a building with it. The game in progress is kept in localStorage after each event
// that counts, so a closed tab or a crash keeps what was played (saved at the next visit).
//
// The grown-ups' view opens by holding its button for two seconds; it shows the grids, the
// weakest facts, the name, and offers facts.csv and games.csv for download.
'use strict';

(function(GQ) {
  const kDatabase = 'gorbel-qex-record';
  const kStore = 'games';
  // A game in progress, by its id: several tabs may play at once.
  const kCurrentPrefix = 'gorbel-qex-record-current:';
  const kPlayerKey = 'gorbel-qex-player';
  const kOffKey = 'gorbel-qex-record-off';
  const kHoldMs = 2000;      // the gate a child does not pass by chance
  const kJudgedAfter = 3;    // tries before a fact is judged (as gorbel report)
  const kClassic = {skill: 7, range: 9, minutes: 2, joystick: false, tables: '', ops: 'both'};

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

  // ---- Counting, from the trace -------------------------------------------------------------

  let settings = {...kClassic};
  let game = null;
  let lanes = [null, null, null, null];
  let endMs = null;
  let lastMs = 0;
  let errorSeen = false;

  function LocalText(date) {
    const two = (n) => String(n).padStart(2, '0');
    return `${date.getFullYear()}-${two(date.getMonth() + 1)}-${two(date.getDate())} ` +
           `${two(date.getHours())}:${two(date.getMinutes())}:${two(date.getSeconds())}`;
  }
  function Number_(v, fallback) {
    if (typeof v === 'number' && Number.isFinite(v)) return Math.round(v);
    if (typeof v === 'string' && /^[0-9]{1,6}$/.test(v)) return Number(v);
    return fallback;
  }
  function Flag(v, fallback) {
    if (typeof v === 'boolean') return v;
    if (typeof v === 'number') return v !== 0;
    if (typeof v === 'string' && v) return 'yY1'.includes(v[0]) ? true : 'nN0'.includes(v[0]) ? false : fallback;
    return fallback;
  }
  function Text(v, fallback) {
    if (typeof v === 'string') return v;
    if (typeof v === 'number') return String(Math.round(v));
    return fallback;
  }
  function Tally(fact) {
    const key = fact.op + ' ' + fact.first + ' ' + fact.second;
    return game.facts[key] || (game.facts[key] = {shown: 0, hit: 0, firedAtWrongly: 0, reachedBuilding: 0});
  }
  function Keep() {
    if (!game) return;
    game.playedMs = Math.max(0, Math.round(lastMs - game.startMs));
    Write(kCurrentPrefix + game.id, JSON.stringify(game));
  }
  // A game left before a shot was fired or a ship arrived tells nothing about any fact.
  function Played(g) {
    return g.hits + g.misses > 0 || Object.values(g.facts).some((f) => f.reachedBuilding > 0);
  }
  function Finish(t, ending) {
    if (!game) return;
    if (!game.ending) game.ending = ending;
    game.playedMs = Math.max(0, Math.round(t - game.startMs));
    delete game.startMs;
    const finished = game;
    game = null;
    if (!Played(finished)) {
      Write(kCurrentPrefix + finished.id, null);
      return;
    }
    Write(kCurrentPrefix + finished.id, JSON.stringify(finished));
    Save(finished);
  }

  function Feed(e) {
    lastMs = e.t;
    switch (e.ev) {
      case 'startup':
        settings = {
          skill: Number_(e.skill, kClassic.skill), range: Number_(e.range, kClassic.range),
          minutes: Number_(e.minutes, kClassic.minutes), joystick: Flag(e.joystick, kClassic.joystick),
          tables: Text(e.tables, kClassic.tables), ops: Text(e.ops, kClassic.ops),
        };
        return;
      case 'setting': {
        const names = {skillLevel: 'skill', problemRange: 'range', runTimeMinutes: 'minutes'};
        if (names[e.name]) settings[names[e.name]] = Number_(e.value, settings[names[e.name]]);
        if (e.name === 'joystickControl') settings.joystick = Flag(e.value, settings.joystick);
        return;
      }
      case 'screen':
        if (e.name !== 'play') return;
        if (game) Finish(lastMs, 'closed');
        if (!status.recording) return;
        game = {
          id: Date.now().toString(36) + '-' + Math.random().toString(36).slice(2, 10),
          player: status.player, startedUnix: Math.floor(Date.now() / 1000),
          startedAt: LocalText(new Date()), settings: {...settings}, ending: '', hits: 0,
          misses: 0, rounds: 0, playedMs: 0, startMs: e.t, facts: {},
        };
        lanes = [null, null, null, null];
        endMs = null;
        Keep();
        return;
      case 'error':
        errorSeen = true;
        return;
      case 'exit':
        Finish(endMs === null ? lastMs : endMs, errorSeen ? 'error' : 'closed');
        return;
    }
    if (!game) return;
    const lane = Number.isInteger(e.lane) && e.lane >= 1 && e.lane <= 3 ? e.lane : 0;
    switch (e.ev) {
      case 'round':
        ++game.rounds;
        break;
      case 'problem':
        if (!lane || (e.op !== 'x' && e.op !== '%') || !(e.first >= 0 && e.first <= 999) ||
            !(e.second >= 0 && e.second <= 999)) {
          return;
        }
        lanes[lane] = {op: e.op === 'x' ? 'multiply' : 'divide', first: e.first, second: e.second};
        ++Tally(lanes[lane]).shown;
        break;
      case 'fire':
        ++game[e.hit ? 'hits' : 'misses'];
        if (lane && lanes[lane]) ++Tally(lanes[lane])[e.hit ? 'hit' : 'firedAtWrongly'];
        break;
      case 'attack':
        if (lane && lanes[lane]) ++Tally(lanes[lane]).reachedBuilding;
        break;
      case 'end':
        game.ending = e.reason || 'key';
        endMs = e.t;
        return;
      case 'score':
        if (Number.isInteger(e.hits)) game.hits = e.hits;
        if (Number.isInteger(e.misses)) game.misses = e.misses;
        Finish(endMs === null ? e.t : endMs, 'closed');
        return;
      case 'quit':
        Finish(e.t, 'quit');
        return;
      default:
        return;
    }
    Keep();
  }
  GQ.on('trace', Feed);
  // The program ends with the page: the game in progress is saved as closed.
  window.addEventListener('pagehide', () => Finish(lastMs, 'closed'));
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
        if (!g.ending) g.ending = 'closed';
        delete g.startMs;
        if (Played(g)) {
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

  const kStandings = [
    ['weak', 'not known yet', '#de4437'], ['shaky', 'shaky', '#f8a44c'],
    ['nearly', 'nearly known', '#ecdc60'], ['known', 'known', '#48ac5c'],
    ['few', 'too few tries to tell', '#d0d0d0'], ['none', 'not met yet', '#ffffff'],
  ];
  function Tries(t) {
    return t.hit + t.firedAtWrongly + t.reachedBuilding;
  }
  function Sureness(t) {
    return (t.hit + 1) / (Tries(t) + 2);
  }
  function Standing(t) {
    if (!t || (t.shown === 0 && Tries(t) === 0)) return kStandings[5];
    if (Tries(t) < kJudgedAfter) return kStandings[4];
    const s = Sureness(t);
    return kStandings[s < 0.5 ? 0 : s < 0.7 ? 1 : s < 0.85 ? 2 : 3];
  }
  function Sum(games) {
    const sum = new Map();
    for (const g of games) {
      for (const [key, t] of Object.entries(g.facts)) {
        const s = sum.get(key) || {shown: 0, hit: 0, firedAtWrongly: 0, reachedBuilding: 0};
        for (const k of Object.keys(s)) s[k] += t[k];
        sum.set(key, s);
      }
    }
    return sum;
  }
  function FactOf(key) {
    const [op, first, second] = key.split(' ');
    return {op, first: Number(first), second: Number(second)};
  }
  function FactText(f, pretty) {
    const sign = f.op === 'multiply' ? (pretty ? ' × ' : ' x ') : (pretty ? ' ÷ ' : ' / ');
    return f.first + sign + f.second;
  }
  function Answer(f) {
    return f.op === 'multiply' ? f.first * f.second : (f.second ? Math.floor(f.first / f.second) : 0);
  }
  function Times(n) {
    return n === 1 ? 'once' : n === 2 ? 'twice' : n + ' times';
  }
  function InWords(t) {
    let w = 'hit ' + Times(t.hit) + ', fired at wrongly ' + Times(t.firedAtWrongly);
    if (t.reachedBuilding > 0) w += ', its ship reached a building ' + Times(t.reachedBuilding);
    return w + ' (seen ' + Times(t.shown) + ')';
  }
  // The facts in the order of facts.csv: multiplication first, each by first, then second.
  function Ordered(sum) {
    return [...sum].map(([k, t]) => [FactOf(k), t]).sort(([a], [b]) =>
      (a.op === b.op ? 0 : a.op === 'multiply' ? -1 : 1) || a.first - b.first || a.second - b.second);
  }
  function Weakest(sum) {
    return Ordered(sum).filter(([, t]) => Tries(t) >= kJudgedAfter)
        .map((e, i) => [...e, i])
        .sort((a, b) => Sureness(a[1]) - Sureness(b[1]) ||
                        (Tries(b[1]) - b[1].hit) - (Tries(a[1]) - a[1].hit) || a[2] - b[2])
        .slice(0, 5);
  }
  function Csv(text) {
    let t = String(text);
    if (/^[=+\-@]/.test(t)) t = "'" + t;
    return /[",\r\n]/.test(t) ? '"' + t.replace(/"/g, '""') + '"' : t;
  }
  function FactsCsv(sum) {
    return 'fact,operation,first,second,shown,hit,fired_at_wrongly,reached_building\n' +
        Ordered(sum).map(([f, t]) => [FactText(f, false), f.op, f.first, f.second, t.shown, t.hit,
                                       t.firedAtWrongly, t.reachedBuilding].join(',') + '\n').join('');
  }
  function GamesCsv(games) {
    return 'started_at,player,skill,range,minutes,joystick,tables,ops,ending,rounds,hits,misses,' +
        'played_seconds\n' +
        games.map((g) => [g.startedAt, Csv(g.player), g.settings.skill, g.settings.range,
                          g.settings.minutes, g.settings.joystick ? 'y' : 'n', Csv(g.settings.tables),
                          Csv(g.settings.ops), Csv(g.ending), g.rounds, g.hits, g.misses,
                          (g.playedMs / 1000).toFixed(1)].join(',') + '\n').join('');
  }

  function El(tag, attrs = {}, ...children) {
    const e = document.createElement(tag);
    for (const [k, v] of Object.entries(attrs)) {
      if (k === 'text') e.textContent = v; else e.setAttribute(k, v);
    }
    for (const c of children) e.append(c);
    return e;
  }
  function Grid(sum, multiply) {
    const table = El('table', {class: 'record-grid'});
    table.append(El('caption', {text: multiply ? 'Multiplication (row × column)'
                                              : 'Division ((row × column) ÷ row)'}));
    const head = El('tr', {}, El('th', {text: multiply ? '×' : '÷'}));
    for (let c = 0; c <= 9; ++c) head.append(El('th', {text: String(c)}));
    table.append(head);
    for (let r = multiply ? 0 : 1; r <= 9; ++r) {
      const row = El('tr', {}, El('th', {text: String(r)}));
      for (let c = 0; c <= 9; ++c) {
        const f = multiply ? {op: 'multiply', first: r, second: c} : {op: 'divide', first: r * c, second: r};
        const t = sum.get(f.op + ' ' + f.first + ' ' + f.second);
        const s = Standing(t);
        const cell = El('td', {style: 'background:' + s[2], 'data-standing': s[0],
                               title: FactText(f, true) + ' = ' + Answer(f) + ': ' + s[1] +
                                      (t ? '; ' + InWords(t) : '')});
        if (t) cell.textContent = String(t.shown);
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
  const panel = document.getElementById('grown-ups-panel');
  const section = El('div', {id: 'record'});
  const open = El('button', {type: 'button', id: 'record-gate',
                             title: 'Hold for two seconds: the practice record, for grown-ups'});
  open.append(El('span', {class: 'fill'}), El('span', {class: 'label', text: 'Practice record (hold)'}));
  gate.append(open);
  let holding = 0;
  function Cancel() {
    window.clearTimeout(holding);
    holding = 0;
    open.classList.remove('holding');
  }
  open.addEventListener('pointerdown', (e) => {
    e.preventDefault();
    Cancel();
    open.classList.add('holding');
    holding = window.setTimeout(() => {
      Cancel();
      Show();
    }, kHoldMs);
  });
  for (const name of ['pointerup', 'pointerleave', 'pointercancel']) open.addEventListener(name, Cancel);
  // Space or Enter held on the focused button does the same for a keyboard.
  open.addEventListener('keydown', (e) => {
    if ((e.key === ' ' || e.key === 'Enter') && !e.repeat && !holding) {
      open.classList.add('holding');
      holding = window.setTimeout(() => {
        Cancel();
        Show();
      }, kHoldMs);
    }
    e.stopPropagation();
  });
  open.addEventListener('keyup', (e) => {
    Cancel();
    e.stopPropagation();
  });
  open.addEventListener('click', (e) => e.preventDefault());

  async function Show() {
    let games = [];
    try {
      games = await GamesOf(status.player);
    } catch (err) {
      Failed(err);
    }
    status.games = games.length;
    const sum = Sum(games);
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
    const grids = El('div', {class: 'record-grids'}, Grid(sum, true), Grid(sum, false));
    const legend = El('ul', {class: 'record-legend'});
    for (const s of kStandings) legend.append(El('li', {}, El('span', {style: 'background:' + s[2]}), s[1]));
    section.append(grids, legend);
    const weakest = Weakest(sum);
    section.append(El('h3', {text: 'The five weakest facts'}));
    if (weakest.length === 0) {
      section.append(El('p', {text: 'Not enough play yet to tell: no fact has been tried ' +
                                    kJudgedAfter + ' times.'}));
    } else {
      const list = El('ol', {id: 'record-weakest'});
      for (const [f, t] of weakest) {
        list.append(El('li', {}, El('b', {text: FactText(f, true) + ' = ' + Answer(f)}), ': ' + InWords(t)));
      }
      section.append(list);
    }
    const facts = El('button', {type: 'button', id: 'record-facts', text: 'Download facts.csv'});
    facts.addEventListener('click', () => Download('facts.csv', FactsCsv(sum)));
    const gamesButton = El('button', {type: 'button', id: 'record-games', text: 'Download games.csv'});
    gamesButton.addEventListener('click', () => Download('games.csv', GamesCsv(games)));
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
    close.addEventListener('click', () => {
      section.remove();
      if (!panel.children.length) panel.hidden = true;
    });
    section.append(El('p', {class: 'record-actions'}, facts, ' ', gamesButton, ' ', forget, ' ', close),
                   El('p', {class: 'hint', text: 'Kept in this browser only; nothing is sent anywhere.'}));
    if (!section.isConnected) {
      panel.append(section);
      if (GQ.Pause) GQ.Pause();  // the game waits while the grown-up looks
    }
    panel.hidden = false;
    GQ.tell('record-shown');
  }
  // For tests and for people debugging: the CSV texts of the shown player's record.
  status.csv = async () => {
    const games = await GamesOf(status.player);
    return {facts: FactsCsv(Sum(games)), games: GamesCsv(games)};
  };
})(window.GorbelQex);
