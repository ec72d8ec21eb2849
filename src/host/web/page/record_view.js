// The grown-ups' view of the practice record (record.js), past the gate (gate.js): who is
// recorded, the grids, the weakest facts and what to practise next, facts.csv and games.csv to
// download, the player's record to delete, and the whole record to export as a file (for
// gorbel report --history, or another device's page) or to import from one. It opens even when
// the browser does not open the record, and then says so.
'use strict';

(function(GQ) {
  const record = GQ.record;
  const status = record.status;

  function FactText(op, first, second) {
    return first + (op === 'multiply' ? ' × ' : ' ÷ ') + second;
  }

  const El = GQ.El;
  const Named = (player) => player || 'no name';
  const Games = (n) => n + (n === 1 ? ' game' : ' games');
  const Count = (n, one) => n + ' ' + one + (n === 1 ? '' : one.endsWith('s') ? 'es' : 's');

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
  // A CSV file begins with the UTF-8 byte-order mark, so that a spreadsheet reads accents as
  // written (as gorbel report writes them).
  function Download(name, text, type = 'text/csv') {
    const body = type === 'text/csv' ? '\ufeff' + text : text;
    const a = El('a', {href: URL.createObjectURL(new Blob([body], {type})), download: name});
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
  // What the last export or import did, shown until the view closes.
  let transfer = null;
  // A name typed and refused, kept in the field with the reason until it is changed.
  let refusedName = null;
  let refusal = '';
  let classFolder = null;  // the class record folder chosen in this visit
  // Another tab changed the name, turned recording off or deleted a record: shown afresh.
  GQ.on('record-changed', () => {
    if (GQ.view.sheet === 'record') Show();
  });

  function Who() {
    if (!status.recording) {
      return 'Recording is off: the games played in this browser are not recorded.';
    }
    return 'Recording the games played here as ' + Named(status.player) +
           ', in every tab of this browser.';
  }

  async function Show() {
    if (GQ.view.sheet !== 'record') {
      // At once, while the record is read (at most the open's deadline).
      section.replaceChildren(El('h2', {text: 'Practice record'}),
                              El('p', {id: 'record-who', text: Who()}),
                              El('p', {class: 'hint', text: 'Reading the record...'}));
      GQ.sheet.Open(section, () => {
        transfer = null;
        refusedName = null;
        refusal = '';
      });
    }
    let games = [];
    let reached = true;
    try {
      games = await record.GamesOf(status.player);
    } catch (err) {
      reached = false;
      record.Failed(err);
    }
    status.games = games.length;
    let shown = null;
    try {
      if (reached) shown = record.CoreView(games);
    } catch (err) {
      record.Failed(err);
    }
    if (GQ.view.sheet !== 'record') return;  // closed meanwhile
    // Drawn afresh while open (a choice made, another tab's change): the keys stay where they
    // were, on the same control, not on the page behind.
    const focused = section.contains(document.activeElement) ? document.activeElement : null;
    section.replaceChildren();
    // Any name the desktop takes may be typed; one it refuses is said in its words.
    const name = El('input', {type: 'text', id: 'record-player', placeholder: 'no name',
                              value: refusedName !== null ? refusedName : status.player,
                              autocomplete: 'off'});
    name.addEventListener('keydown', (e) => e.stopPropagation());
    name.addEventListener('change', () => {
      const why = record.SetPlayer(name.value);
      refusedName = why ? name.value : null;
      refusal = why ? 'This name cannot be used: ' + why + '.' : '';
      Show();
    });
    const on = El('input', {type: 'checkbox', id: 'record-on'});
    on.checked = status.recording;
    on.addEventListener('change', () => {
      record.SetRecording(on.checked);
      Show();
    });
    let hits = 0, misses = 0;
    for (const g of games) {
      hits += g.hits;
      misses += g.misses;
    }
    section.append(
        El('h2', {text: 'Practice record'}),
        El('p', {id: 'record-who', text: Who()}),
        El('p', {}, El('label', {for: 'record-player', text: 'Player: '}), name,
           El('span', {class: 'hint', text: ' (the games played here go to this name)'})),
        ...(refusal ? [El('p', {id: 'record-player-refused', role: 'alert', text: refusal})] : []),
        El('p', {}, on, El('label', {for: 'record-on', text: ' Record the games played on this page'})));
    if (!reached) {
      section.append(El('p', {id: 'record-unreachable', role: 'alert',
                              text: 'The record cannot be reached now: ' + status.error + '. ' +
                                    'The games played meanwhile are kept on this page and saved ' +
                                    'at its next visit; close this view and open it again later.'}));
    }
    section.append(El('p', {id: 'record-summary', text: !reached ? ''
        : games.length === 0
        ? 'No games recorded yet for ' + Named(status.player) + ' in this browser.'
        : Games(games.length) + ' from ' + games[0].startedAt.slice(0, 10) + ' to ' +
              games[games.length - 1].startedAt.slice(0, 10) + ': ' + Count(hits, 'hit') + ', ' +
              Count(misses, 'miss') + '.'}));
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
    } else if (reached) {
      section.append(El('p', {id: 'record-failure',
                              text: 'The record cannot be shown now: ' + status.error}));
    }
    const facts = El('button', {type: 'button', id: 'record-facts', text: 'Download facts.csv'});
    facts.addEventListener('click', () => shown && Download('facts.csv', shown.factsCsv));
    const gamesButton = El('button', {type: 'button', id: 'record-games', text: 'Download games.csv'});
    gamesButton.addEventListener('click', () => shown && Download('games.csv', shown.gamesCsv));
    facts.disabled = gamesButton.disabled = !shown || !reached;
    const forget = El('button', {type: 'button', id: 'record-forget', text: 'Delete this record'});
    forget.disabled = !reached;
    forget.addEventListener('click', async () => {
      if (!window.confirm(
              'Delete every game of ' + Named(status.player) + ' in this browser? ' +
              'A game of ' + Named(status.player) + ' being played in a tab now is ' +
              'not recorded either. Copies elsewhere (an export on a USB stick, ' +
              'another device, the class folder) are not reached: name the child ' +
              'in the class folder\'s gorbel-qex-class.conf (forgotten = NAME).')) {
        return;
      }
      try {
        await record.Forget(status.player);
      } catch (err) {
        record.Failed(err);
      }
      Show();
    });
    section.append(El('p', {class: 'record-actions'}, facts, ' ', gamesButton, ' ', forget));

    // The whole record as a file, and a file's games added.
    const device = El('input', {type: 'text', id: 'record-device', maxlength: '40',
                                value: status.device, autocomplete: 'off'});
    device.addEventListener('keydown', (e) => e.stopPropagation());
    device.addEventListener('change', () => {
      record.SetDeviceName(device.value);
      device.value = status.device;
    });
    const exportButton = El('button', {type: 'button', id: 'record-export', text: 'Export the record'});
    exportButton.addEventListener('click', async () => {
      try {
        const file = await record.Export();
        Download(file.name, file.text, 'application/jsonl');
        transfer = {ok: true, text: 'Exported ' + Games(file.games) + ' of ' + file.players +
                                    (file.players === 1 ? ' player' : ' players') + ' as ' +
                                    file.name + '.'};
        GQ.tell('record-exported', file);
      } catch (err) {
        transfer = {ok: false, text: 'The record could not be exported: ' +
                                     String(err && err.message || err) + '.'};
      }
      Show();
    });
    const chooser = El('input', {type: 'file', id: 'record-import-file', hidden: '',
                                 accept: '.jsonl,.json,.txt,application/jsonl'});
    const importButton = El('button', {type: 'button', id: 'record-import', text: 'Import a record...'});
    importButton.addEventListener('click', () => chooser.click());
    chooser.addEventListener('change', async () => {
      const file = chooser.files && chooser.files[0];
      if (!file) return;
      try {
        if (file.size > record.kMaxImportBytes) {
          throw new Error('too large for a practice record (more than 256 MB)');
        }
        const r = await record.Import(await file.text());
        const players = [...r.byPlayer.values()].map((p) => Named(p.name) + ' ' + p.added).join(', ');
        transfer = {ok: true, text: file.name + ': added ' + Games(r.added) +
                                    (players ? ' (' + players + ')' : '') + ', skipped ' +
                                    Games(r.skipped) + ' this browser has already' +
                                    (r.repeated ? ', and ' + Games(r.repeated) + ' the file ' +
                                                  'holds twice (taken once)' : '') + '.'};
        GQ.tell('record-imported', r);
      } catch (err) {
        transfer = {ok: false, text: file.name + ' cannot be imported: ' +
                                     String(err && err.message || err) + '. Nothing was added.'};
      }
      Show();
    });
    // The class record folder: this device's file written there (replaced whole) and every other
    // device's file there imported, where the browser can write a folder; else the file to put
    // there, named for the device.
    const folderButton = El('button', {type: 'button', id: 'record-folder',
                                       text: 'Save to the class folder'});
    folderButton.addEventListener('click', async () => {
      let file = null;
      try {
        file = await record.Export();
        if (typeof window.showDirectoryPicker !== 'function') {
          Download(file.folderName, file.text, 'application/jsonl');
          transfer = {ok: true, text: 'This browser cannot write into a folder: put ' +
                                      file.folderName + ' (just downloaded) into the class ' +
                                      'folder, in place of the one there.'};
        } else {
          classFolder = classFolder || await window.showDirectoryPicker({mode: 'readwrite'});
          const writable = await (await classFolder.getFileHandle(file.folderName, {create: true}))
                               .createWritable();
          await writable.write(file.text);
          await writable.close();
          let added = 0, read = 0;
          for await (const [name, handle] of classFolder.entries()) {
            if (handle.kind !== 'file' || name === file.folderName ||
                !/^gorbel-qex-record-.*\.jsonl$/.test(name)) continue;
            const other = await handle.getFile();
            if (other.size > record.kMaxImportBytes) continue;
            added += (await record.Import(await other.text())).added;
            ++read;
          }
          transfer = {ok: true, text: 'Saved ' + Games(file.games) + ' as ' + file.folderName +
                                      ' in the class folder; read ' + read +
                                      (read === 1 ? ' other device\'s file' : ' other devices\' files') +
                                      ', ' + Games(added) + ' added.'};
        }
        GQ.tell('record-folder', file);
      } catch (err) {
        transfer = {ok: false, text: 'The class folder could not be used: ' +
                                     String(err && err.message || err) + '.'};
      }
      Show();
    });
    exportButton.disabled = importButton.disabled = folderButton.disabled = !reached || !shown;
    section.append(
        El('h3', {text: 'Records of several devices'}),
        El('p', {class: 'hint', text: 'The export is one file with every player\'s games in this ' +
                                      'browser: gorbel report --history reads it (and a folder ' +
                                      'of them) for a class report, and another device\'s page ' +
                                      'imports it. An import adds only the games this browser ' +
                                      'does not have; it never replaces any.'}),
        El('p', {}, El('label', {for: 'record-device', text: 'This device: '}), device,
           El('span', {class: 'hint', text: ' (in the file\'s name)'})),
        El('p', {class: 'record-actions'}, exportButton, ' ', importButton, chooser),
        El('p', {class: 'hint', text: 'A class record folder (a shared or synced folder, a USB ' +
                                      'stick) holds one file for each device: saving writes ' +
                                      'this device\'s and reads the others\', so each child\'s ' +
                                      'practice follows them from device to device.'}),
        El('p', {class: 'record-actions'}, folderButton));
    if (transfer) {
      section.append(El('p', {id: 'record-transfer', class: transfer.ok ? '' : 'failed',
                              role: 'status', text: transfer.text}));
    }
    const close = El('button', {type: 'button', id: 'record-close', text: 'Close'});
    close.addEventListener('click', () => GQ.sheet.Close());
    section.append(El('p', {class: 'record-actions'}, close),
                   El('p', {class: 'hint', text: 'Kept in this browser only; nothing is sent ' +
                                                 'anywhere but in the files you download.'}));
    GQ.sheet.Open(section);  // the game waits while the grown-up looks
    if (focused && !section.contains(focused)) {
      const again = focused.id ? section.querySelector('#' + CSS.escape(focused.id)) : null;
      (again || section).focus({preventScroll: true});
    }
    GQ.tell('record-shown');
  }
})(window.GorbelQex);
