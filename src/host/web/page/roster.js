// SPDX-License-Identifier: GPL-2.0-or-later
// Who is playing, for a class: with a roster in the address (?players=Ana,Ben,Cai) the page asks
// for the player before the game starts, again after each game's end (at the score screen, the
// last player lit, unless ?ask_each_game=no) and before it starts once more after its end:
// a large button a name (a tap or a click; the arrow keys and Enter, or the first letters typed),
// and "Someone else" to type a new name unless ?new_players=no. ?player=NAME names the player
// instead (nothing is asked); ?classic asks nothing. The games go into the record under that
// name (for the visit; the grown-ups' view names the player otherwise), and "Playing as Ana ·
// tables 7, 8 · adaptive" shows under the picture at the title and the score screen.
// Names follow the desktop's rule, asked of the program (names/name_check.h, names/player_key.h):
// the address's names are read once it has loaded.
// gorbel.roster: {names, newPlayers, asking, player}.
'use strict';

(function(GQ) {
  const view = GQ.view;
  const params = new URLSearchParams(window.location.search);
  const classic = params.has('classic');
  // Letters typed within this long of each other spell the start of one name.
  const kSearchPauseMs = 1000;
  // What the options menu says when its choices are kept to the visit (as the desktop does).
  const kLocked = 'Locked: these choices last until the page is closed';

  const Trim = (name) => name.replace(/^[ \t]+|[ \t]+$/g, '');
  // The player key, and why the name cannot be a player's or '' (the desktop's rule, in its
  // words), from the program (record.js).
  const Key = (name) => GQ.record.Key(name);
  const WhyNot = (name) => GQ.record.WhyNot(name);
  // The first letters typed find a name by their base letters, by the desktop's rule: e finds
  // Élodie, o Ömer, l Łukasz.
  const SearchKey = (name) => GQ.record.SearchKey(name);

  const roster = {names: [], newPlayers: true, asking: false, player: '', line: '', WhyNot};
  view.roster = roster;
  GQ.roster = roster;

  function Refused(what, why) {
    GQ.notes.show('roster-' + what, `A setting in the page's address is not used: bad value ` +
                  `for ${what}: ${why}. ` + (what === 'player' ? 'The page asks who is playing.' :
                                                                 'Nobody is asked who is playing.'));
  }

  // The roster of the address, as the desktop reads a settings file's (two names of one child
  // refused, naming both).
  function RosterFromAddress() {
    if (classic || !params.has('players')) return;
    const names = params.get('players').split(',').map(Trim);
    const keys = new Map();
    let why = '';
    for (const name of names) {
      why = WhyNot(name);
      const before = keys.get(Key(name));
      if (!why && before !== undefined) {
        why = before === name ? `'${name}' is given twice`
                              : `'${before}' and '${name}' are one player's name (names are ` +
                                    'compared without regard to case, accents written either ' +
                                    'way and spaces)';
      }
      if (why) break;
      keys.set(Key(name), name);
    }
    if (why) Refused('players', why);
    else roster.names = names;
  }
  // After each game's end the question comes back, unless ?ask_each_game=no.
  let askEachGame = true;
  if (!classic && params.has('ask_each_game')) {
    const v = params.get('ask_each_game').toLowerCase();
    if (['yes', 'y', '1'].includes(v)) askEachGame = true;
    else if (['no', 'n', '0'].includes(v)) askEachGame = false;
    else Refused('ask_each_game', `'${v}'; accepted: yes or no`);
  }
  if (!classic && params.has('new_players')) {
    const v = params.get('new_players').toLowerCase();
    if (['yes', 'y', '1'].includes(v)) roster.newPlayers = true;
    else if (['no', 'n', '0'].includes(v)) roster.newPlayers = false;
    else Refused('new_players', `'${v}'; accepted: yes or no`);
  }

  // The player of the games from now on.
  let changed = false;  // another child chosen after a game, not yet told to the program
  function Named(name) {
    const place = roster.names.findIndex((n) => Key(n) === Key(name));
    const before = roster.player;
    roster.player = place >= 0 ? roster.names[place] : name;
    if (before && Key(before) !== Key(roster.player)) changed = true;
    if (view.record) view.record.player = roster.player;
    Update();
  }

  // ---- The question ------------------------------------------------------------------------

  const El = GQ.El;
  const sheet = El('section', {id: 'who', 'aria-labelledby': 'who-title', hidden: ''});
  document.body.appendChild(sheet);
  // Taps here are the question's, not the game's "any key".
  sheet.addEventListener('pointerdown', (e) => e.stopPropagation());

  let then = null;  // what starts the game once the name is chosen
  let search = '';
  let searchedAt = -Infinity;

  function Buttons() {
    return [...sheet.querySelectorAll('.names button')];
  }

  function Choose(name) {
    Named(name);
    roster.asking = false;
    sheet.hidden = true;
    GQ.tell('player', roster.player);
    GQ.StartAudio();
    const go = then;
    then = null;
    answered = true;
    if (go) go();
    answered = false;
  }

  // The names, the last player's lit (a name typed before, not on the roster, first).
  // Closes the question unanswered (Escape, or "For grown-ups" under it): before the first game
  // the next key or tap asks again; after a game the next key plays on as the last player.
  function Close() {
    if (!roster.asking) return;
    roster.asking = false;
    sheet.hidden = true;
    then = null;
    GQ.tell('asking');
  }

  function ShowNames(last = '') {
    const list = El('div', {class: 'names', role: 'group', 'aria-label': 'Names'});
    const names = roster.names.slice();
    let lit = last ? names.findIndex((n) => Key(n) === Key(last)) : 0;
    if (lit < 0) {
      names.unshift(last);
      lit = 0;
    }
    // The columns as wide as the longest word of a name (the style sheet), so none is broken.
    const words = names.flatMap((n) => n.split(/\s+/)).map((w) => [...w].length);
    list.style.setProperty('--longest-word', String(Math.max(0, ...words)));
    for (const name of names) {
      const b = El('button', {type: 'button', text: name});
      b.addEventListener('click', () => Choose(name));
      list.appendChild(b);
    }
    if (roster.newPlayers) {
      const b = El('button', {type: 'button', class: 'someone-else', text: 'Someone else'});
      b.addEventListener('click', ShowTyping);
      list.appendChild(b);
    }
    // The grown-ups' view (the record, its export) is reached from the question too.
    const grownUps = El('button', {type: 'button', class: 'grown-ups', text: 'For grown-ups'});
    grownUps.addEventListener('click', () => {
      Close();
      const gate = document.getElementById('record-gate');
      if (gate) gate.click();
    });
    sheet.replaceChildren(
        El('h2', {id: 'who-title', text: 'Who is playing?'}),
        El('p', {class: 'hint', text: GQ.touch ? 'Tap your name.' :
            'Click your name, or choose it with the arrow keys (or type its first letters) ' +
            'and press Enter. Esc closes this.'}),
        list, El('p', {class: 'actions'}, grownUps));
    Buttons()[lit].focus();
  }

  function ShowTyping() {
    const input = El('input', {type: 'text', id: 'who-name', autocomplete: 'off',
                               autocapitalize: 'words', spellcheck: 'false', enterkeyhint: 'done'});
    const why = El('p', {class: 'refusal', role: 'alert'});
    const ok = El('button', {type: 'button', class: 'ok', text: 'OK'});
    const back = El('button', {type: 'button', text: 'Back'});
    const take = () => {
      const refusal = WhyNot(input.value);
      if (refusal) {
        why.textContent = 'That name cannot be used: ' + refusal + '.';
        input.focus();
        return;
      }
      Choose(Trim(input.value));
    };
    ok.addEventListener('click', take);
    back.addEventListener('click', () => {
      ShowNames();
      Buttons()[Buttons().length - 1].focus();
    });
    input.addEventListener('keydown', (e) => {
      e.stopPropagation();
      if (e.key === 'Enter') take();
      if (e.key === 'Escape') back.click();
    });
    input.addEventListener('input', () => void (why.textContent = ''));
    sheet.replaceChildren(
        El('h2', {id: 'who-title', text: 'Who is playing?'}),
        El('p', {}, El('label', {for: 'who-name', text: 'Type your name:'})),
        input, why, El('p', {class: 'actions'}, ok, ' ', back));
    input.focus();
  }

  // Asks, then runs go; true when it asks (a roster, nobody named). last: the button lit.
  function Ask(go, last = '') {
    if (!roster.names.length || classic) return false;
    then = go;
    if (roster.asking) return true;
    roster.asking = true;
    search = '';
    sheet.hidden = false;
    ShowNames(last);
    GQ.tell('asking');
    return true;
  }

  // At the score screen, when the game waits for the key that starts the next game: who plays
  // next, the last player lit (Enter or a tap plays on); the answer is that key.
  let nextDue = false;
  GQ.on('screen', (name) => void (nextDue = name === 'score'));
  roster.AskNext = function() {
    if (!nextDue || view.screen !== 'score') return;
    nextDue = false;
    if (namedByAddress || !askEachGame) return;
    Ask(() => GQ.Press(32), roster.player);
  };
  roster.TakeChanged = function() {
    const was = changed;
    changed = false;
    return was;
  };

  // The keyboard on the names: arrows move between them (up and down by a row as they are laid
  // out), letters light the first name that starts with them.
  window.addEventListener('keydown', function(e) {
    if (!roster.asking || e.target.id === 'who-name' || e.ctrlKey || e.altKey || e.metaKey) return;
    if (e.key === 'Escape') {
      e.preventDefault();
      e.stopImmediatePropagation();
      Close();
      return;
    }
    const buttons = Buttons();
    if (!buttons.length) return;
    const at = Math.max(0, buttons.indexOf(document.activeElement));
    const rowOf = (b) => b.offsetTop;
    const columns = buttons.filter((b) => rowOf(b) === rowOf(buttons[0])).length;
    const moves = {ArrowLeft: -1, ArrowRight: 1, ArrowUp: -columns, ArrowDown: columns};
    let to = -1;
    if (e.key in moves) {
      search = '';
      to = Math.min(Math.max(at + moves[e.key], 0), buttons.length - 1);
      if (e.key === 'ArrowUp' && at - columns < 0) to = at;
    } else if (e.key === 'Home' || e.key === 'End') {
      search = '';
      to = e.key === 'Home' ? 0 : buttons.length - 1;
    } else if (e.key.length === 1 && e.key !== ' ') {
      const now = performance.now();
      const goesOn = search !== '' && now - searchedAt < kSearchPauseMs;
      searchedAt = now;
      search = goesOn ? search + e.key : e.key;
      const names = roster.names;
      const starts = (i, letters) => SearchKey(names[i]).startsWith(SearchKey(letters));
      const Find = (from, letters) => {
        for (let k = 0; k < names.length; ++k) {
          const i = (from + k) % names.length;
          if (starts(i, letters)) return i;
        }
        return -1;
      };
      const same = search.length > 1 && [...search].every((c) => c === search[0]);
      if (same && at < names.length) to = Find(at + 1, e.key);
      if (to < 0) to = Find(goesOn && at < names.length ? at : 0, search);
      if (to < 0 && goesOn) {
        // Nothing starts with all that was typed: the last letter begins a new search.
        search = e.key;
        to = Find(0, search);
      }
    } else {
      return;
    }
    e.preventDefault();
    e.stopImmediatePropagation();
    if (to >= 0) buttons[to].focus();
  }, true);

  // The game starts (the first time, and again after its end) only once someone is named:
  // program.js asks here first. True while the question holds the start back.
  let answered = false;
  let namedByAddress = false;
  roster.AskFirst = function(kind, go) {
    if (roster.asking) return true;
    if (answered) {
      answered = false;
      return false;
    }
    if (namedByAddress || (kind === 'start' && roster.player)) return false;
    return Ask(go);
  };

  // ---- Who is playing, under the picture ---------------------------------------------------

  // Above the game's buttons: beside the picture on a wide screen, just under it on a phone.
  const shown = El('p', {id: 'playing-as', role: 'status', hidden: ''});
  const pad = document.getElementById('pad');
  pad.parentNode.insertBefore(shown, pad);

  function PlayingAs(player, s) {
    const parts = ['Playing as ' + player];
    if (!s || !s.tables) parts.push('all tables');
    else parts.push((s.tables.includes(',') ? 'tables ' : 'table ') + s.tables.split(',').join(', '));
    if (s && s.ops === 'multiply') parts.push('multiplying only');
    if (s && s.ops === 'divide') parts.push('dividing only');
    if (s && s.adaptive) parts.push('adaptive');
    return parts.join(' \u00b7 ');
  }

  function Update() {
    // Named here, or else in the grown-ups' view (record.js).
    const player = roster.player || (view.record && view.record.player) || '';
    const line = player ? PlayingAs(player, view.settings) : '';
    shown.textContent = line;
    roster.line = line;
    const at = view.state !== 'running' || ['title', 'score', ''].includes(view.screen);
    shown.hidden = !line || !at || roster.asking;
    document.title = line ? 'Gorbel QEX - ' + line : 'Gorbel QEX';
  }
  for (const name of ['screen', 'state', 'starting', 'player', 'asking', 'record-player']) {
    GQ.on(name, Update);
  }

  // The record (record.js) keeps the games of each run under the player named here.
  GQ.on('run', () => {
    changed = false;  // a new run reads the player's games itself
    if (roster.player && view.record) view.record.player = roster.player;
  });

  function FromAddress() {
    RosterFromAddress();
    if (!classic && params.has('player')) {
      const why = WhyNot(params.get('player'));
      if (why) {
        Refused('player', why);
      } else {
        Named(Trim(params.get('player')));
        namedByAddress = true;
      }
    }
    // The first question needs no key: the page asks as soon as the program has loaded.
    if (!roster.player) Ask(() => GQ.Start());
  }
  GQ.on('ready', FromAddress);

  // The options menu says when its choices are kept to the visit.
  GQ.on('screen', function(name) {
    const locked = ['1', 'y', 'yes', 'on'].includes(params.get('lock'));
    if (name === 'menu' && locked && !classic) GQ.notes.show('locked', kLocked + '.');
    else GQ.notes.clear('locked');
  });
})(window.GorbelQex);
