// The game's buttons for touch screens (and a mouse): those the screen in view needs, from the
// data-when of each group in index.html (a screen of the game, or "waiting" and "ended" for the
// program before its first start and after it ends). Shown at first on touch devices; the
// Buttons control shows or hides them anywhere.
'use strict';

(function(GQ) {
  const view = GQ.view;
  const pad = document.getElementById('pad');
  const toggle = document.getElementById('buttons');
  const groups = [...pad.querySelectorAll('.keys')];

  function Update() {
    const when = view.failure ? 'failed' : view.state === 'running' ? view.screen : view.state;
    for (const group of groups) group.hidden = !group.dataset.when.split(' ').includes(when);
  }

  function Show(on) {
    pad.hidden = !on;
    toggle.textContent = on ? 'Buttons: on' : 'Buttons: off';
    toggle.setAttribute('aria-pressed', String(on));
  }
  const touch = navigator.maxTouchPoints > 0 ||
                (window.matchMedia && window.matchMedia('(any-pointer: coarse)').matches);
  Show(touch);
  toggle.addEventListener('mousedown', (e) => e.preventDefault());
  toggle.addEventListener('click', () => Show(pad.hidden));

  // Pause holds the game (its clock, its sound); a tap on the picture, or on Pause again, goes on.
  const pauseButton = document.getElementById('pause-button');
  pauseButton.addEventListener('pointerdown', function(e) {
    if (e.button > 0) return;
    e.preventDefault();
    if (view.paused || view.state !== 'running') GQ.Press(null);
    else GQ.Pause('key');
  });
  pauseButton.addEventListener('click', function(e) {
    if (e.detail !== 0) return;
    if (view.paused) GQ.Press(null);
    else GQ.Pause('key');
  });

  for (const button of pad.querySelectorAll('button[data-key]')) {
    const key = Number(button.dataset.key);
    const hold = button.hasAttribute('data-hold');
    // Pressed at once by a finger or the mouse (and not left with the focus, so that the game's
    // keys stay the game's); from the keyboard (Tab, then Enter or Space) by its click. Fire is
    // the space bar, as the PC's; the others' keys are read by the game, never thrown away.
    const Press = () => (hold ? GQ.Press(key) : GQ.Press(key, button));
    button.addEventListener('pointerdown', function(e) {
      if (e.button > 0) return;
      e.preventDefault();
      GQ.StartAudio();
      if (Press() && hold) GQ.HoldButton(e.pointerId);
    });
    button.addEventListener('click', function(e) {
      if (e.detail === 0) Press();
    });
  }

  for (const name of ['screen', 'state']) GQ.on(name, Update);
  Update();
})(window.GorbelQex);
