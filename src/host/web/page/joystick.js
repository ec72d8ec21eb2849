// Joystick control said: while the game takes joystick button 1 for fire (menu option 4, or
// ?joystick=y), the space bar and a quick tap do not fire, as on the PC. The page says so under
// the picture, says what does fire, and at the title or the score screen offers to turn it off
// (through the options menu, as a player would).
'use strict';

(function(GQ) {
  const view = GQ.view;
  const kCtrlP = 16;
  const kMenuSteps = [kCtrlP, 52, 110, 53];  // Ctrl+P, 4 (joystick control), N, 5 (back)
  let on = false;

  const note = document.createElement('div');
  note.id = 'joystick-note';
  note.className = 'note-box';
  note.hidden = true;
  const text = document.createElement('p');
  text.textContent = 'Joystick control is on: the space bar and quick taps do not fire. Fire ' +
      'with a gamepad\'s bottom button, or hold a finger on the picture or on Fire.';
  const off = document.createElement('button');
  off.type = 'button';
  off.id = 'joystick-off';
  off.textContent = 'Turn joystick control off';
  note.append(text, off);
  const notes = document.getElementById('notes');
  notes.parentNode.insertBefore(note, notes);

  function Update() {
    note.hidden = !on || view.state === 'ended';
    off.hidden = !(view.state === 'running' && ['title', 'score'].includes(view.screen));
  }

  off.addEventListener('mousedown', (e) => e.preventDefault());
  off.addEventListener('click', function() {
    if (off.hidden) return;
    for (const key of kMenuSteps) GQ.PressPastGate(key);
  });

  function Set(value) {
    on = value;
    view.joystick = on;
    Update();
  }
  GQ.on('starting', (s) => Set(s.joystick === true));
  GQ.on('trace', function(ev) {
    if (ev.ev === 'setting' && ev.name === 'joystickControl') Set(ev.value === true);
  });
  for (const name of ['screen', 'state']) GQ.on(name, Update);
  view.joystick = false;
})(window.GorbelQex);
