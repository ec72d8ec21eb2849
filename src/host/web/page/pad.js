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
    // Started, the game shows its first screen a moment later: meanwhile the buttons stay as
    // they were, so that nothing moves under the finger that pressed Start.
    if (when === '') return;
    for (const group of groups) group.hidden = !group.dataset.when.split(' ').includes(when);
    if (when !== 'play') Ask(false);
  }

  // In play nothing scrolls (the style sheet: .in-play), and the picture and Fire are in view.
  const side = document.getElementById('side');
  function InPlay() {
    const on = view.state === 'running' && view.screen === 'play' && !view.paused && !view.sheet;
    const root = document.documentElement;
    if (on && !root.classList.contains('in-play')) {
      window.scrollTo(0, 0);
      side.scrollTop = 0;
    }
    root.classList.toggle('in-play', on);
  }
  for (const name of ['screen', 'state', 'paused', 'sheet']) GQ.on(name, InPlay);

  // End game, far from Fire, asks first; the game is paused meanwhile. Yes is the T key.
  const aside = pad.querySelector('.play .aside');
  const asking = pad.querySelector('.play .asking');
  function Ask(on) {
    aside.hidden = on;
    asking.hidden = !on;
    view.asking = on;
  }
  view.asking = false;
  function Tapped(button, action) {
    button.addEventListener('pointerdown', function(e) {
      if (e.button > 0) return;
      e.preventDefault();
      action();
    });
    button.addEventListener('click', (e) => {
      if (e.detail === 0) action();
    });
  }
  Tapped(document.getElementById('end-button'), function() {
    if (view.state !== 'running' || view.screen !== 'play') return;
    GQ.Pause('key');
    GQ.ShowOverlay(GQ._('Paused'), GQ._('End the game?'));
    Ask(true);
  });
  Tapped(document.getElementById('end-no'), function() {
    Ask(false);
    GQ.Resume();
  });

  function Show(on) {
    pad.hidden = !on;
    toggle.textContent = on ? GQ._('Buttons: on') : GQ._('Buttons: off');
    toggle.setAttribute('aria-pressed', String(on));
  }
  const touch = GQ.touch;
  // On a touch screen the page speaks of taps, not keys (style sheet: .touch).
  document.documentElement.classList.toggle('touch', touch);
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
    const yes = button.id === 'end-yes';
    const Press = function() {
      if (yes) {
        Ask(false);
        GQ.Resume();
      }
      return hold ? GQ.Press(key) : GQ.Press(key, button);
    };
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

  GQ.on('paused', (paused) => {
    if (!paused) Ask(false);
  });
  for (const name of ['screen', 'state']) GQ.on(name, Update);
  Update();
})(window.GorbelQex);
