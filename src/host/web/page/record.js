// The practice record in the browser: every game played on this page adds to the record of the
// player named in the grown-ups' view (or of no one), kept in this browser's IndexedDB and
// nowhere else. The counting, the standings and the CSV files are the desktop's own: the record's
// core is compiled into the program (src/host/web/record_bridge.cpp), this file feeds it the
// trace, keeps the finished games it hands back, hands adaptive practice the player's games, and
// writes and reads the record's export file through it. The game in progress is kept in
// localStorage after each event that counts, so a closed tab or a crash keeps what was played
// (saved at the next visit). Games kept by older pages, which counted fewer things, are read by
// the core as recorded before asks were counted.
//
// A child's games are found by the player key of the desktop's rule (names/player_key.h, asked of
// the program): each stored game keeps its key beside the name as written, in an index; games
// kept before keys were stored get theirs the first time the record is read.
//
// Several tabs may play at once: the player's name and recording on or off, set in one, reach
// every other (the storage event), the game in progress included; deleting a player's record
// discards that player's game in progress in every tab (a BroadcastChannel, or the storage
// event where there is none). The grown-ups' view (record_view.js) draws what GorbelQex.record
// gives it.
'use strict';

(function(GQ) {
  const kDatabase = 'gorbel-qex-record';
  const kStore = 'games';
  // 2: each game's player key, indexed ('key').
  const kDatabaseVersion = 2;
  // A game in progress, by its id: several tabs may play at once.
  const kCurrentPrefix = 'gorbel-qex-record-current:';
  const kPlayerKey = 'gorbel-qex-player';
  const kOffKey = 'gorbel-qex-record-off';
  // This device's name in the export file's name: a short random one, or one a grown-up sets.
  const kDeviceKey = 'gorbel-qex-device';
  // What one tab tells the others (deleted records), where there is no BroadcastChannel.
  const kToldKey = 'gorbel-qex-record-told';
  const kChannel = 'gorbel-qex-record';
  // An IndexedDB open that has not answered by then (blocked by another tab, a busy disk) is
  // given up: long enough for a slow tablet's first open, short enough that the grown-ups' view
  // and a game do not wait on it.
  const kOpenDeadlineMs = 3000;
  // A file larger than this is no record (a class's year is about 20 MB), and is not read.
  const kMaxImportBytes = 256 * 1024 * 1024;

  const view = GQ.view;
  // gorbel.record: who is recorded, whether, the games saved and games in progress discarded
  // (their player's record deleted), whether the record can be reached and why not, and this
  // device's name.
  const status = {player: '', recording: true, saved: 0, discarded: 0, games: 0, error: '',
                  reachable: true, device: ''};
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
      return true;
    } catch (err) {
      return false;  // storage refused: kept in memory only
    }
  }
  status.player = Read(kPlayerKey) || '';
  status.recording = Read(kOffKey) !== '1';

  // ---- The store ------------------------------------------------------------------------------

  let database = null;
  function Open() {
    if (database) return database;
    const opening = new Promise((resolve, reject) => {
      if (!window.indexedDB) return reject(new Error('this browser has no IndexedDB'));
      let request;
      try {
        request = window.indexedDB.open(kDatabase, kDatabaseVersion);
      } catch (err) {
        return reject(err);
      }
      let late = false;
      const timer = window.setTimeout(() => {
        late = true;
        reject(new Error('the browser did not open it within ' + kOpenDeadlineMs / 1000 +
                         ' seconds; another tab or window may hold it'));
      }, kOpenDeadlineMs);
      request.onupgradeneeded = (e) => {
        const store = e.oldVersion < 1
            ? request.result.createObjectStore(kStore, {keyPath: 'id'})
            : request.transaction.objectStore(kStore);
        if (e.oldVersion < 1) store.createIndex('player', 'player');
        if (e.oldVersion < 2) store.createIndex('key', 'key');
      };
      request.onsuccess = () => {
        const db = request.result;
        // A newer page wants the record: this one lets go, and opens it again when it needs it.
        db.onversionchange = () => {
          db.close();
          database = null;
        };
        window.clearTimeout(timer);
        if (!late) return resolve(db);
        // It answered after all: kept for the next time, unless another open is under way.
        if (database === null) {
          database = Promise.resolve(db);
          Reached();
        } else {
          db.close();
        }
      };
      request.onerror = () => {
        window.clearTimeout(timer);
        reject(request.error || new Error('the record cannot be opened'));
      };
      // Another tab holds an older version open: waited for until the deadline.
      request.onblocked = () => {};
    });
    database = opening;
    opening.then(Reached, (err) => {
      if (database === opening) database = null;
      status.reachable = false;
      Failed(err);
    });
    return opening;
  }
  function Reached() {
    if (status.reachable) return;
    status.reachable = true;
    status.error = '';
    GQ.notes.clear('record');
  }
  function Failed(err) {
    status.error = String(err && err.message || err);
    GQ.notes.show('record', 'This browser could not keep the practice record (' + status.error +
                            '). The games are played; those not saved are kept on this page ' +
                            'and saved at its next visit.');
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
  // Each game is one record, keyed by its own id, so saving it twice keeps it once. One that
  // cannot be saved stays in localStorage, saved at the next visit.
  async function Save(game) {
    try {
      game = {...game, key: Key(game.player || '')};
      await Transaction('readwrite', (store) => store.put(game));
      ++status.saved;
      GQ.notes.clear('record');
      Write(kCurrentPrefix + game.id, null);
      GQ.tell('recorded', game);
    } catch (err) {
      Write(kCurrentPrefix + game.id, JSON.stringify(game));
      Failed(err);
    }
  }
  const Sorted = (games) =>
    games.sort((a, b) => a.startedUnix - b.startedUnix || (a.id < b.id ? -1 : 1));
  // The games kept before their keys were, given theirs (once a visit, with the program loaded).
  let keyed = null;
  function Keyed() {
    if (!keyed) {
      keyed = Transaction('readwrite', (store) => {
        const request = store.openCursor();
        request.onsuccess = () => {
          const cursor = request.result;
          if (!cursor) return;
          const g = cursor.value;
          if (typeof g.key !== 'string') cursor.update({...g, key: Key(g.player || '')});
          cursor.continue();
        };
      });
      keyed.catch(() => {
        keyed = null;
      });
    }
    return keyed;
  }
  async function GamesOf(player) {
    await Keyed();
    const key = Key(player);
    const all = await Transaction('readonly', (store) => store.index('key').getAll(key));
    return Sorted(all.result);
  }
  async function AllGames() {
    return Sorted((await Transaction('readonly', (store) => store.getAll())).result);
  }
  async function DeleteGamesOf(player) {
    await Keyed();
    const key = Key(player);
    await Transaction('readwrite', (store) => {
      const request = store.index('key').openCursor(key);
      request.onsuccess = () => {
        const cursor = request.result;
        if (!cursor) return;
        cursor.delete();
        cursor.continue();
      };
    });
  }
  // The game's own id, the same in every copy of the record (record_json.h): a game kept before
  // games had one is known by its id on the page that played it.
  const Uid = (g) => g.uid || 'page-' + g.id;

  // ---- The record's core, in the program ------------------------------------------------------

  // The program's exports (record_bridge.cpp); null until it has loaded, or after it failed.
  function Core() {
    const M = window.Module;
    return view.ready && !view.failure && M && M._gq_record_feed ? M : null;
  }
  function LoadedCore() {
    const M = Core();
    if (!M) throw new Error('the game\'s program, which judges the record, has not loaded');
    return M;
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
  // A short text in memory of its own, freed after use(pointer).
  function WithText(M, text, use) {
    const size = M.lengthBytesUTF8(text) + 1;
    const p = M._malloc(size);
    if (!p) throw new Error('the program has no memory left for the record');
    try {
      M.stringToUTF8(text, p, size);
      return use(p);
    } finally {
      M._free(p);
    }
  }
  // The player key of the name, and why the name cannot be a player's ('' when it can): the
  // desktop's rule and words (record_bridge.cpp).
  function AskNames(call, name) {
    const M = LoadedCore();
    const text = String(name);
    return JSON.parse(WithText(M, text, (p) => M.UTF8ToString(call(M)(p, M.lengthBytesUTF8(text)))));
  }
  const Key = (name) => AskNames((M) => M._gq_names_key, name);
  const WhyNot = (name) => AskNames((M) => M._gq_names_why_not, name);
  // A name as the first letters typed are looked for in it (the desktop's type-ahead).
  const SearchKey = (name) => AskNames((M) => M._gq_names_search_key, name);
  const SamePlayer = (a, b) => Key(a) === Key(b);

  // What the grown-ups' view shows of these games (record_json.h), the CSV texts included.
  function CoreView(games) {
    const M = LoadedCore();
    Put(M, JSON.stringify(games));
    // What to practise next names this page's whole address.
    const page = window.location.href.split('#')[0];
    const shown =
        JSON.parse(WithText(M, page, (p) => M.UTF8ToString(M._gq_record_view(buffer, p))));
    if (shown.error) throw new Error(shown.error);
    return shown;
  }

  // ---- Counting, from the trace -------------------------------------------------------------

  // The game in progress as the page knows it: its id and uid, its player, whether it is
  // recorded, and whether its player's record was deleted during it.
  let current = null;
  // After these events the game in progress is kept again.
  const kKeptAfter = new Set(['screen', 'round', 'problem', 'wanted', 'fire', 'attack', 'end']);

  function NewUid() {
    const bytes = new Uint8Array(16);
    window.crypto.getRandomValues(bytes);
    return [...bytes].map((b) => b.toString(16).padStart(2, '0')).join('');
  }
  // Games begun in the same millisecond (a trace handed over at once) keep the order they were
  // begun in: the games are sorted by start and id.
  let begun = 0;
  function NewGame() {
    ++begun;
    return {id: Date.now().toString(36) + '-' + begun.toString(36).padStart(6, '0') + '-' +
                Math.random().toString(36).slice(2, 10),
            uid: NewUid(), player: status.player, recording: status.recording, discarded: false};
  }
  function Stored(g, meta) {
    return {...g, id: meta.id, uid: meta.uid, player: meta.player};
  }
  // The game in progress into localStorage, as the core would finish it now ("" when nothing
  // has been played in it yet: then nothing is kept).
  function Keep(M) {
    if (!current) return;
    if (!current.recording) {
      Write(kCurrentPrefix + current.id, null);
      return;
    }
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
          // One game at a time: a second one (never seen) would get ids of its own.
          finished.forEach((g, i) => Save(Stored(g, i ? {...before, id: before.id + '-' + i,
                                                              uid: NewUid()} : before)));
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
    for (const key of KeptKeys()) {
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
  function KeptKeys() {
    try {
      return Object.keys(window.localStorage).filter((k) => k.startsWith(kCurrentPrefix));
    } catch (err) {
      return [];
    }
  }

  // ---- Who is recorded, in every tab ----------------------------------------------------------

  // The name and recording on or off, here and in the game in progress (what it has played so
  // far goes with it), unless its player's record was deleted during it.
  function Apply() {
    if (current && !current.discarded) {
      current.player = status.player;
      current.recording = status.recording;
      const M = Core();
      if (M) {
        try {
          Keep(M);
        } catch (err) {
          Failed(err);
        }
      }
    }
    GQ.tell('record-player', status.player, status.recording);
  }
  // Why the name was refused (the desktop's words), or '' when it is the player now; an empty
  // name records the games of no one.
  function SetPlayer(name) {
    const trimmed = String(name).trim();
    const why = trimmed ? WhyNot(trimmed) : '';
    if (why) return why;
    status.player = trimmed;
    Write(kPlayerKey, status.player || null);
    Apply();
    return '';
  }
  function SetRecording(on) {
    status.recording = !!on;
    Write(kOffKey, on ? null : '1');
    Apply();
  }

  const channel = typeof window.BroadcastChannel === 'function' ? new BroadcastChannel(kChannel) : null;
  function TellTabs(message) {
    if (channel) {
      channel.postMessage(message);
    } else {
      Write(kToldKey, JSON.stringify({...message, at: Date.now() + Math.random()}));
    }
  }
  // The player's game in progress here is not saved, neither when it ends nor when the tab
  // closes, and what another tab saved of it as it stood (opened meanwhile) is deleted; the next
  // game is recorded as usual.
  function Discard(player) {
    if (!current || !SamePlayer(current.player, player)) return;
    current.discarded = true;
    current.recording = false;
    ++status.discarded;
    Write(kCurrentPrefix + current.id, null);
    const id = current.id;
    Transaction('readwrite', (store) => store.delete(id)).catch(Failed);
  }
  function Heard(message) {
    if (message && message.forgotten !== undefined) {
      Discard(message.forgotten);
      GQ.tell('record-changed');
    }
  }
  if (channel) channel.onmessage = (e) => Heard(e.data);
  window.addEventListener('storage', (e) => {
    if (e.storageArea !== window.localStorage) return;
    if (e.key === kPlayerKey || e.key === kOffKey || e.key === null) {
      status.player = Read(kPlayerKey) || '';
      status.recording = Read(kOffKey) !== '1';
      Apply();
      GQ.tell('record-changed');
    } else if (e.key === kToldKey && e.newValue) {
      try {
        Heard(JSON.parse(e.newValue));
      } catch (err) {
        // not a message of this page
      }
    }
  });

  // Every game of the player in this browser, the game in progress in each tab included, and
  // what closed tabs left of the player's games.
  async function Forget(player) {
    Discard(player);
    TellTabs({forgotten: player});
    for (const key of KeptKeys()) {
      try {
        if (SamePlayer(JSON.parse(Read(key)).player || '', player)) Write(key, null);
      } catch (err) {
        Write(key, null);
      }
    }
    await DeleteGamesOf(player);
  }

  // ---- Adaptive practice ----------------------------------------------------------------------

  // The player's games for the program (web_main.cpp), as record_json.h's PageRecordFromJson
  // reads them: done(text). Bounded by the open's deadline, so a game never waits long on it.
  async function StoredGames(done) {
    GQ.notes.clear('adaptive');
    const player = status.player;
    let answer;
    if (!status.recording) {
      answer = {player, off: true};
    } else {
      try {
        answer = {player, games: await GamesOf(player)};
      } catch (err) {
        answer = {player, error: String(err && err.message || err)};
      }
    }
    done(JSON.stringify(answer));
  }

  // ---- The record's file, out and in ----------------------------------------------------------

  function LocalTime(d = new Date()) {
    const two = (n) => String(n).padStart(2, '0');
    return d.getFullYear() + '-' + two(d.getMonth() + 1) + '-' + two(d.getDate()) + ' ' +
           two(d.getHours()) + ':' + two(d.getMinutes()) + ':' + two(d.getSeconds());
  }
  function DeviceName() {
    let name = Read(kDeviceKey);
    if (!name) {
      const bytes = new Uint8Array(6);
      window.crypto.getRandomValues(bytes);
      name = [...bytes].map((b) => (b % 36).toString(36)).join('');
      Write(kDeviceKey, name);
    }
    return name;
  }
  function SetDeviceName(name) {
    const clean = String(name).trim().slice(0, 40);
    if (clean) Write(kDeviceKey, clean);
    status.device = DeviceName();
  }
  status.device = DeviceName();

  // The whole record (every player's games) as the export file: {name, text, games, players}.
  async function Export() {
    status.device = DeviceName();  // perhaps named in another tab meanwhile
    const games = await AllGames();
    const M = LoadedCore();
    Put(M, JSON.stringify(games));
    const exported = LocalTime();
    const text = WithText(M, status.device, (device) =>
        WithText(M, exported, (at) => M.UTF8ToString(M._gq_record_export(buffer, device, at))));
    if (!text) throw new Error('the record\'s games could not be written out');
    const forFile = status.device.replace(/[^A-Za-z0-9_-]+/g, '_');
    // folderName: the device's own file in a class record folder, replaced at each save.
    return {name: 'gorbel-qex-record-' + forFile + '-' + exported.slice(0, 10) + '.jsonl', text,
            folderName: 'gorbel-qex-record-' + forFile + '.jsonl',
            games: games.length, players: new Set(games.map((g) => Key(g.player || ''))).size};
  }

  // The games of an export file that this browser does not have yet, added (none replaced):
  // {added, skipped, repeated, byPlayer: Map(key -> {name, added}), device, exported}, each
  // player under the name first written (repeated: the games whose id the file holds more than
  // once, counted once). A file that is not a record, is damaged, or holds a name the desktop
  // would refuse, adds nothing: thrown, with the game at fault.
  async function Import(text) {
    if (text.startsWith('SQLite format 3')) {
      throw new Error('this is a record of the desktop game (a database), which the page cannot ' +
                      'import; gorbel report --history reads it beside the page\'s exports');
    }
    const M = LoadedCore();
    Put(M, text);
    const read = JSON.parse(M.UTF8ToString(M._gq_record_import(buffer)));
    if (read.error) throw new Error(read.error);
    const result = {added: 0, skipped: 0, repeated: 0, byPlayer: new Map(), device: read.device,
                    exported: read.exported};
    // One transaction: what is there is read and the rest added at once, so two imports in two
    // tabs add a game once. The ids keep the file's order among games begun in the same second.
    const stamp = 'u-' + Date.now().toString(36) + '-';
    await Transaction('readwrite', (store) => {
      const request = store.getAll();
      request.onsuccess = () => {
        const have = new Set(request.result.map(Uid));
        const inFile = new Set();
        read.games.forEach((g, i) => {
          if (inFile.has(g.uid)) {
            ++result.repeated;
            return;
          }
          inFile.add(g.uid);
          if (have.has(g.uid)) {
            ++result.skipped;
            return;
          }
          have.add(g.uid);
          const key = Key(g.player || '');
          store.put({...g, key, id: stamp + String(i).padStart(7, '0') + '-' + g.uid});
          ++result.added;
          const player = result.byPlayer.get(key) || {name: g.player, added: 0};
          ++player.added;
          result.byPlayer.set(key, player);
        });
      };
    });
    return result;
  }

  GQ.record = {status, kMaxImportBytes, Open, GamesOf, Forget, CoreView, SetPlayer, SetRecording, SetDeviceName,
               Export, Import, StoredGames, Failed, Key, WhyNot, SearchKey};
  // For tests and for people debugging: the CSV texts of the shown player's record.
  status.csv = async () => {
    const shown = CoreView(await GamesOf(status.player));
    return {facts: shown.factsCsv, games: shown.gamesCsv};
  };
})(window.GorbelQex);
