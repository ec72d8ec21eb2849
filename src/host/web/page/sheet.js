// A sheet over the whole page (the grown-ups' view): while one is open the game is paused, its
// clock held, and nothing reaches it; keys, taps and scrolling belong to the sheet, the page
// under it is inert. Escape or the sheet's own Close button closes it; Tab keeps to its
// controls, and the focus goes back where it was. The game goes on only by the child's key or
// tap on the picture after that.
//   GorbelQex.sheet.Open(element, closed)   shows element (position: fixed) as the sheet;
//                                           closed() is called when it closes
//   GorbelQex.sheet.Close()                 closes it
'use strict';

(function(GQ) {
  const view = GQ.view;
  const page = document.getElementById('page');
  const kFocusable = 'button, [href], input, select, textarea, summary, [tabindex]:not([tabindex="-1"])';
  // The buttons that open the grown-ups' gate: the focus does not go back to one of them, or the
  // child's next Space would open the gate again.
  const kGateOpeners = '#record-gate, [data-gated]';
  let shown = null;
  let focusBefore = null;
  let onClose = null;

  function Focusable() {
    return [...shown.querySelectorAll(kFocusable)].filter((e) => !e.disabled &&
                                                                 e.getClientRects().length > 0);
  }

  function Open(element, closed = null) {
    if (shown === element) return;
    if (shown) Close();
    focusBefore = document.activeElement;
    shown = element;
    onClose = closed;
    element.setAttribute('role', 'dialog');
    element.setAttribute('aria-modal', 'true');
    element.tabIndex = -1;
    document.body.append(element);
    page.inert = true;
    view.sheet = element.id || 'sheet';
    GQ.Pause('sheet');
    element.focus({preventScroll: true});
    GQ.tell('sheet', view.sheet);
  }

  function Close() {
    if (!shown) return;
    shown.remove();
    shown = null;
    page.inert = false;
    view.sheet = '';
    const back = focusBefore && focusBefore.isConnected && !focusBefore.closest(kGateOpeners) ?
        focusBefore : null;
    focusBefore = null;
    if (back && back !== document.body) back.focus({preventScroll: true});
    const closed = onClose;
    onClose = null;
    GQ.tell('sheet', '');
    if (closed) closed();
  }

  // Keys while a sheet is open (input.js hands them here before the game could see them).
  function Key(e) {
    if (e.key === 'Escape') {
      e.preventDefault();
      Close();
      return;
    }
    if (e.key !== 'Tab') return;  // the sheet's own: scrolling, typing, its buttons
    const all = Focusable();
    if (all.length === 0) {
      e.preventDefault();
      return;
    }
    const at = all.indexOf(document.activeElement);
    const next = e.shiftKey ? (at <= 0 ? all.length - 1 : at - 1) :
                              (at < 0 || at === all.length - 1 ? 0 : at + 1);
    e.preventDefault();
    all[next].focus();
  }

  GQ.sheet = {
    Open,
    Close,
    Key,
    get open() {
      return shown !== null;
    },
  };
  view.sheet = '';
})(window.GorbelQex);
