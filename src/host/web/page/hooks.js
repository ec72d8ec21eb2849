// The page's parts share one namespace, GorbelQex, and tell each other what happens through it:
//   GorbelQex.on('trace', (event, line) => ...)    a line of the run's trace, parsed
//   GorbelQex.on('run', (run) => ...)              a run of the program starts ({ticks, input})
//   GorbelQex.on('ended', (status, error) => ...)  the program ended
//   GorbelQex.on('screen', (name) => ...)          the game shows another screen
//   GorbelQex.on('paused', (paused) => ...)        the game's clock is held or goes on
//   GorbelQex.on('state', (state) => ...)          gorbel.state changed (waiting, running, ended)
//   GorbelQex.on('ready', () => ...)               the program is loaded
//   GorbelQex.El(tag, attrs, ...children)         makes an element (attrs.text: its text)
// Each part is a file of its own, loaded in the order index.html gives.
'use strict';

window.GorbelQex = (function() {
  const listeners = {};
  return {
    // A touch screen: the page speaks of taps, not keys.
    touch: navigator.maxTouchPoints > 0 ||
           (window.matchMedia !== undefined && window.matchMedia('(any-pointer: coarse)').matches),
    on(name, listener) {
      (listeners[name] = listeners[name] || []).push(listener);
    },
    // A new element: attrs its attributes (text: its text), then its children.
    El(tag, attrs = {}, ...children) {
      const e = document.createElement(tag);
      for (const [k, v] of Object.entries(attrs)) {
        if (k === 'text') e.textContent = v;
        else e.setAttribute(k, v);
      }
      e.append(...children);
      return e;
    },
    tell(name, ...args) {
      for (const listener of listeners[name] || []) {
        try {
          listener(...args);
        } catch (err) {
          console.error(`gorbel: a '${name}' listener failed:`, err);
        }
      }
    },
  };
})();
