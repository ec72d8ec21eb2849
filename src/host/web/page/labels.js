// The ships' problems again, large, beside the picture (#labels, on its left, each at the
// height of its ship), where the picture is too small for a child to read the problems on the
// ships: their glyphs under kReadablePx CSS px high. Taken from the game's trace ("problem",
// "advance"), placed where the program says the game draws them; never drawn into the picture.
// The Big problems control hides them, and the page remembers that; they are on at first.
// gorbel.labels: {shown, lanes: {lane: text}} (lanes while they show).
'use strict';

(function(GQ) {
  const view = GQ.view;
  const kReadablePx = 16;
  const kStoreKey = 'gorbel-qex.big-problems';
  const stage = document.getElementById('stage');
  const frame = document.getElementById('frame');
  const column = document.getElementById('labels');
  const toggle = document.getElementById('big-problems');
  // The widest problem ("72÷9") and the gap to the picture, in CSS px of the labels' font.
  const kColumnChars = 4;
  const kColumnGapPx = 10;

  const lanes = new Map();  // lane -> {text, step, kind, element}
  view.labels = {shown: false, lanes: {}};

  function Wanted() {
    try {
      return window.localStorage.getItem(kStoreKey) !== 'off';
    } catch (err) {
      return true;
    }
  }
  let wanted = Wanted();

  // Whether the picture at its full size in the stage shows the problems too small to read.
  function Needed() {
    if (!view.ready || !Module._gq_web_problem_glyph_rows) return false;
    const [across, down] = GQ.pictureShape;
    const height = Math.min(stage.clientWidth * down / across, stage.clientHeight);
    return Module._gq_web_problem_glyph_rows() * height / 200 < kReadablePx;
  }

  let charWidth = 0;
  function ColumnWidth() {
    if (!charWidth) {
      const probe = GQ.El('span', {class: 'label', text: '0'.repeat(10)});
      column.append(probe);
      charWidth = probe.getBoundingClientRect().width / 10;
      probe.remove();
    }
    return Math.ceil(kColumnChars * charWidth + kColumnGapPx);
  }

  function Arrange() {
    const needed = Needed();
    toggle.hidden = !needed;
    const on = needed && wanted;
    column.hidden = !on;
    const width = on ? ColumnWidth() : 0;
    column.style.width = width + 'px';
    if (GQ.labelColumn !== width) {
      GQ.labelColumn = width;
      GQ.Layout();
    }
    Place();
  }

  function Place() {
    const shown = !column.hidden && view.state === 'running' && view.screen === 'play' &&
        !view.paused;
    view.labels.shown = shown && lanes.size > 0;
    view.labels.lanes = {};
    const top = frame.offsetTop;
    const height = frame.offsetHeight;
    for (const [lane, l] of lanes) {
      const row = Module._gq_web_problem_row(lane, l.step, l.kind);
      l.element.hidden = !shown || row < 0;
      if (l.element.hidden) continue;
      l.element.style.top = top + height * (row + 0.5) / 200 + 'px';
      view.labels.lanes[lane] = l.text;
    }
  }

  function Clear() {
    for (const l of lanes.values()) l.element.remove();
    lanes.clear();
  }

  GQ.on('trace', function(ev) {
    if (ev.ev === 'problem') {
      let l = lanes.get(ev.lane);
      if (!l) {
        l = {element: GQ.El('span', {class: 'label'})};
        column.append(l.element);
        lanes.set(ev.lane, l);
      }
      l.text = `${ev.first}${ev.op === '%' ? '\u00f7' : '\u00d7'}${ev.second}`;
      l.element.textContent = l.text;
      l.step = 1;
      l.kind = ev.kind;
    } else if (ev.ev === 'advance' && lanes.has(ev.lane)) {
      lanes.get(ev.lane).step = ev.step;
    } else if (ev.ev === 'attack' && lanes.has(ev.lane)) {
      lanes.get(ev.lane).element.remove();
      lanes.delete(ev.lane);
    } else if (ev.ev === 'round' || (ev.ev === 'fire' && ev.hit) || ev.ev === 'screen') {
      Clear();
    } else {
      return;
    }
    Place();
  });

  function Show(on) {
    wanted = on;
    toggle.textContent = on ? GQ._('Big problems: on') : GQ._('Big problems: off');
    toggle.setAttribute('aria-pressed', String(on));
    Arrange();
  }
  toggle.addEventListener('mousedown', (e) => e.preventDefault());
  toggle.addEventListener('click', () => {
    Show(!wanted);
    try {
      window.localStorage.setItem(kStoreKey, wanted ? 'on' : 'off');
    } catch (err) {
      // Not remembered: the choice lasts until the page is closed.
    }
  });
  Show(wanted);
  for (const name of ['ready', 'screen', 'state', 'paused']) GQ.on(name, Arrange);
  window.addEventListener('resize', Arrange);
  if (window.ResizeObserver) new ResizeObserver(Arrange).observe(stage);
})(window.GorbelQex);
