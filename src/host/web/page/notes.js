// Notes for grown-ups under the picture: what the page wants a parent or teacher to know (a
// setting it could not use, a record it could not keep). Each note has a key, so a part can
// replace or clear its own:  GorbelQex.notes.show('settings', 'text'), .clear('settings').
'use strict';

(function(GQ) {
  const area = document.getElementById('notes');
  const shown = new Map();

  GQ.notes = {
    show(key, text) {
      let p = shown.get(key);
      if (!p) {
        p = document.createElement('p');
        p.className = 'note';
        shown.set(key, p);
        area.appendChild(p);
      }
      p.textContent = text;
      area.hidden = false;
    },
    clear(key) {
      const p = shown.get(key);
      if (!p) return;
      p.remove();
      shown.delete(key);
      area.hidden = shown.size === 0;
    },
    // The notes shown now, by key (for tests).
    list() {
      return Object.fromEntries([...shown].map(([k, p]) => [k, p.textContent]));
    },
  };
})(window.GorbelQex);
