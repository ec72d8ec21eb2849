// Settings for a class. A run starts from the values chosen in the game's options menu, which
// the page remembers in the browser's local storage, and over them the page's address:
// ?skill=3&range=6&minutes=2&joystick=n&tables=2,5&ops=multiply (so a teacher can share one
// link), and ?adaptive=1 for adaptive practice. ?classic starts with the original's values and
// remembers nothing (and says which values of the address it left); ?lock=1 keeps the menu's
// choices to this visit. The program checks every value; a refused one becomes a note under the
// picture. While the title is up the page shows the starting values and the practice set when
// they are not the original's.
// gorbel.settings holds the starting values of the latest run (from its "startup" event). The
// settings' names, the menu's names for them and the recording's head come from the program.
'use strict';

(function(GQ) {
  const view = GQ.view;
  const kStoreKey = 'gorbel-qex.settings';
  // The settings, from the program's table of them (Known, before it reads the first run's):
  let kNames = [];    // those every "# settings" line writes, as the "startup" event gives them
  let kAddress = [];  // those the address may give, in the program's order
  let kFlags = [];    // of those, the ones given alone: ?adaptive, ?adaptive=1 or ?adaptive=no
  let kMenu = {};     // the options menu's "setting" events, by the names of the settings
  let kOriginal = {};
  const params = new URLSearchParams(window.location.search);
  const classic = params.has('classic');
  // ?lock=1: the options menu's choices last for the current visit only.
  const locked = ['1', 'y', 'yes', 'on'].includes(params.get('lock'));

  function Known(table) {
    const settings = table.settings;
    kNames = settings.filter((d) => d.line === 'always').map((d) => d.name);
    kAddress = settings.filter((d) => d.line !== 'never').map((d) => d.name);
    kFlags = settings.filter((d) => d.flag).map((d) => d.name);
    kMenu = {};
    for (const d of settings) {
      if (d.menu) kMenu[d.menu] = d.name;
    }
    kOriginal = table.original;
    if (classic) {
      const ignored = kNames.filter((name) => params.has(name));
      if (ignored.length > 0) {
        GQ.notes.show('settings-classic', '?classic starts with the original\'s values: ' +
                      ignored.map((name) => `${name}=${params.get(name)}`).join(', ') +
                      ' in the page\'s address ' + (ignored.length === 1 ? 'is' : 'are') +
                      ' not used.');
      }
    }
  }

  function Remembered() {
    try {
      const stored = JSON.parse(window.localStorage.getItem(kStoreKey) || '{}');
      return stored && typeof stored === 'object' ? stored : {};
    } catch (err) {
      return {};
    }
  }

  function Remember(name, value) {
    try {
      const stored = Remembered();
      stored[name] = value;
      window.localStorage.setItem(kStoreKey, JSON.stringify(stored));
    } catch (err) {
      GQ.notes.show('settings-kept', 'This browser does not let the page remember settings: ' +
                    'the values chosen in the options menu last until the page is closed.');
    }
  }

  // Where each field of the latest run came from, for the notes.
  let sources = [];

  // The fields the program starts from: "name=value", separated by blanks.
  function StartFields() {
    for (const key of Object.keys(GQ.notes.list())) {
      if (key.startsWith('settings-refused')) GQ.notes.clear(key);
    }
    sources = [];
    if (classic) return '';
    const fields = [];
    const add = (name, value, source) => {
      fields.push(name + '=' + String(value).replace(/\s+/g, ''));
      sources.push(source);
    };
    const stored = Remembered();
    for (const name of kNames) {
      if (typeof stored[name] === 'string') add(name, stored[name], 'remembered');
    }
    for (const name of kAddress) {
      if (!params.has(name)) continue;
      const v = params.get(name);
      if (!kFlags.includes(name)) add(name, v, 'address');
      else add(name, /^(1|y|yes|)$/i.test(v) ? 'y' : /^(0|n|no)$/i.test(v) ? 'n' : v, 'address');
    }
    return fields.join(' ');
  }

  function Refused(field, message) {
    const where = sources[field] === 'remembered' ? 'A remembered setting' :
                                                    'A setting in the page\'s address';
    GQ.notes.show('settings-refused-' + field,
                  `${where} is not used: ${message}. The game starts with its own value.`);
  }

  // What a run starts with: from the program before the first run, and from each run's
  // "startup" event.
  function Starting(fields) {
    const s = {};
    for (const name of kNames) s[name] = fields[name];
    if (fields.mode === 'adaptive') s.adaptive = true;
    view.settings = s;
    shown.textContent = Describe(s);
    Update();
    GQ.tell('starting', s);
    return s;
  }

  // A new run's recording head, from the program: run.settings holds the fields of its
  // "# settings" line when it starts from other values than the original's.
  function RunHead(head, settings) {
    const run = view.runs[view.runs.length - 1];
    if (!run) return;
    run.head = head.split('\n');
    if (settings) run.settings = settings;
  }

  GQ.settings = {Known, StartFields, Refused, RunHead, Starting: (fields) => void Starting(fields)};

  // ---- What a run started with, shown at the title -----------------------------------------

  const shown = document.createElement('p');
  shown.id = 'starting-values';
  shown.hidden = true;
  const notes = document.getElementById('notes');
  notes.parentNode.insertBefore(shown, notes);

  function Plural(n, one, many) {
    return n + ' ' + (n === 1 ? one : many);
  }

  function Describe(s) {
    const practice = [];
    if (s.tables) {
      practice.push(s.tables.includes(',') ?
          'the ' + s.tables.replace(/,(?=[^,]*$)/, ' and ').replace(/,/g, ', ') + ' tables' :
          'the ' + s.tables + ' table');
    }
    if (s.ops !== 'both') practice.push(s.ops === 'multiply' ? 'multiplying only' : 'dividing only');
    if (s.adaptive) practice.push('adaptive');
    return `Skill level ${s.skill}, problem range ${s.range}, ` +
        `${Plural(s.minutes, 'minute', 'minutes')} a game, joystick ${s.joystick ? 'on' : 'off'}.` +
        (practice.length ? ` Practice: ${practice.join(', ')}.` : '');
  }

  function IsOriginal(s) {
    return !s.adaptive && kNames.every((name) => s[name] === kOriginal[name]);
  }

  function Update() {
    const s = view.settings;
    const atTitle = view.state === 'waiting' || (view.state === 'running' && view.screen === 'title');
    shown.hidden = !s || IsOriginal(s) || !atTitle;
  }

  GQ.on('trace', function(ev) {
    if (ev.ev === 'startup') {
      Starting(ev);
    } else if (ev.ev === 'setting' && !classic && !locked && kMenu[ev.name]) {
      Remember(kMenu[ev.name], typeof ev.value === 'boolean' ? (ev.value ? 'y' : 'n') :
                                                                String(ev.value));
    }
  });
  for (const name of ['screen', 'state']) GQ.on(name, Update);
})(window.GorbelQex);
