// Notes for grown-ups under the picture: what the page wants a parent or teacher to know (a
// setting it could not use, a record it could not keep). Each note has a key, so a part can
// replace or clear its own:  GorbelQex.notes.show('settings', 'text'), .clear('settings').
// In adaptive practice, .answer('7 X 8 = 56') shows the answer after a miss over the picture for
// kAnswerMs (never drawn into the game's picture); gorbel.answer is the one shown, or ''.
'use strict';

(function(GQ) {
  const area = document.getElementById('notes');
  const shown = new Map();
  // Long enough to read a problem and its answer, short enough to be gone before the next shot.
  const kAnswerMs = 2000;
  let answerBox = null;
  let answerTimer = 0;
  GQ.view.answer = '';

  // Under the picture where the stage has room for it there, else over the picture's top.
  function PlaceAnswer() {
    const stage = document.getElementById('stage').getBoundingClientRect();
    const frame = document.getElementById('frame').getBoundingClientRect();
    const room = stage.bottom - frame.bottom;
    const height = answerBox.offsetHeight;
    answerBox.style.left = frame.left - stage.left + frame.width / 2 + 'px';
    answerBox.style.top = (room >= height ? frame.bottom - stage.top + (room - height) / 2
                                          : frame.top - stage.top + 0.015 * frame.height) + 'px';
  }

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
    answer(text) {
      if (!answerBox) {
        answerBox = document.createElement('p');
        answerBox.id = 'answer';
        answerBox.setAttribute('role', 'status');
        document.getElementById('stage').appendChild(answerBox);
      }
      answerBox.textContent = text;
      answerBox.hidden = false;
      PlaceAnswer();
      GQ.view.answer = text;
      window.clearTimeout(answerTimer);
      answerTimer = window.setTimeout(() => {
        answerBox.hidden = true;
        GQ.view.answer = '';
      }, kAnswerMs);
    },
    // The notes shown now, by key (for tests).
    list() {
      return Object.fromEntries([...shown].map(([k, p]) => [k, p.textContent]));
    },
  };
})(window.GorbelQex);
