// The game pauses while the child is away: when the page is hidden or the window loses focus,
// the game's clock is held (the program keeps to GorbelQex.Now, which stands still meanwhile,
// and its waits end only after the pause), the speaker sleeps, and the picture says so. A key
// or a tap goes on; it does not reach the game (but Ctrl-C and Ctrl-Break do, as on the desktop).
'use strict';

(function(GQ) {
  const view = GQ.view;
  const _ = GQ._;
  const Fill = GQ.Fill;
  let heldSince = 0;
  let heldFor = 0;
  const woken = [];

  // The clock the game keeps to: the page's, less the time it was paused.
  GQ.Now = function() {
    return (view.paused ? heldSince : performance.now()) - heldFor;
  };

  // Runs wake now, or when the pause ends.
  GQ.WhenGoing = function(wake) {
    if (view.paused) woken.push(wake);
    else wake();
  };

  // reason: 'away' (the page hidden or out of focus), 'sheet' (a sheet over the page: only a
  // key or a tap on the picture goes on after it).
  // 'key' (P, Pause or the Pause button), 'help' (F1: the help over the picture).
  function Pause(reason = 'away') {
    if (view.paused && reason === 'sheet') GQ.pausedBy = reason;
    if (view.paused || view.state !== 'running') return;
    view.paused = true;
    GQ.pausedBy = reason;
    heldSince = performance.now();
    if (reason === 'help') GQ.ShowHelp();
    else GQ.ShowOverlay(_('Paused'), GQ.touch ? _('Tap the picture to go on') : _('Tap the picture or press a key to go on'));
    GQ.Darken(true);
    GQ.tell('paused', true);
  }

  GQ.Pause = Pause;
  GQ.pausedBy = '';

  // The help over the picture (F1): how to play, and the keys.
  const touch = GQ.touch;
  GQ.ShowHelp = function() {
    // The keys in the desktop help's words (the same texts of the catalogs).
    // TRANSLATORS: a key (or a tap) and what it does.
    const Key = (key, what) => Fill(_('%s: %s'), key, what);
    GQ.ShowOverlay(_('How to play'), _('Each ship has a problem. The gorbel shows a number. Fire ' +
                                       'when it looks at the ship with that answer.'),
                   [touch ? Key(_('Tap the picture or Fire'), _('fire')) : Key(_('Space, I or W'), _('fire')),
                    Key(_('End game (T)'), _('stop this game')),
                    Key(_('Options (Ctrl+P, at the title)'), _('skill, range, time, joystick')),
                    Key(_('P or Pause'), _('pause')) + '. ' + Key('M', _('sound on or off')) + '. ' +
                        Key('F1', _('this help')),
                    Key('Alt+Enter', _('full screen')), '',
                    touch ? _('Tap the picture to go on.') :
                            _('Press a key or tap the picture to go on.')].join('\n'));
    GQ.view.help = true;
  };

  GQ.Resume = function() {
    if (!view.paused) return;
    heldFor += performance.now() - heldSince;
    view.paused = false;
    GQ.pausedBy = '';
    GQ.Darken(false);
    GQ.HideOverlay();
    GQ.tell('paused', false);
    for (const wake of woken.splice(0)) wake();
  };

  document.addEventListener('visibilitychange', function() {
    if (document.visibilityState === 'hidden') Pause();
  });
  window.addEventListener('blur', () => Pause());
})(window.GorbelQex);
