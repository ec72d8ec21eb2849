// The picture: the game's 320x200 frame (the hidden canvas #screen) shown on #shown in the
// shape of a PC monitor, 4:3 (or square pixels, 16:10, with ?aspect=square), as large as the
// room allows and the same shape at every size; full screen with the button or Alt+Enter.
'use strict';

(function(GQ) {
  const kWidth = 320;
  const kHeight = 200;
  const view = GQ.view;
  const square = new URLSearchParams(window.location.search).get('aspect') === 'square';
  // The picture's shape in its smallest whole numbers, and the smallest size at which both of
  // its scales are whole numbers (4:3 stretches each pixel 5 across and 6 down).
  const kShape = square ? [8, 5] : [4, 3];
  const kWholeSize = square ? [kWidth, kHeight] : [5 * kWidth, 6 * kHeight];
  // A whole-pixel size is taken when it is at least this share of the largest size that fits.
  const kWholeShare = 0.9;
  document.documentElement.classList.toggle('square', square);

  const source = document.getElementById('screen');
  const sourceContext = source.getContext('2d', {alpha: false});
  const image = sourceContext.createImageData(kWidth, kHeight);
  const previous = new Uint32Array(kWidth * kHeight);
  // The sharp scale, done as the desktop does it: the picture scaled to whole multiples
  // (nearest), then smoothly to the size shown. Both canvases are drawn by the processor, and
  // only where the picture changed: that is cheaper than the graphics path for a few changes a
  // second, and the browser composites the result without scaling it again.
  const middle = document.createElement('canvas');
  const middleContext = middle.getContext('2d', {alpha: false, willReadFrequently: true});
  const shown = document.getElementById('shown');
  const shownContext = shown.getContext('2d', {alpha: false, willReadFrequently: true});
  const stage = document.getElementById('stage');
  const frame = document.getElementById('frame');

  // Draws the picture's pixels x0..x1, y0..y1 (inclusive) anew on both canvases.
  function Redraw(x0 = 0, y0 = 0, x1 = kWidth - 1, y1 = kHeight - 1) {
    RedrawMiddle(x0, y0, x1, y1);
    RedrawShown(x0, y0, x1, y1);
  }
  function RedrawMiddle(x0, y0, x1, y1) {
    const mx = middle.width / kWidth;
    const my = middle.height / kHeight;
    middleContext.imageSmoothingEnabled = false;
    middleContext.drawImage(source, x0, y0, x1 - x0 + 1, y1 - y0 + 1, x0 * mx, y0 * my,
                            (x1 - x0 + 1) * mx, (y1 - y0 + 1) * my);
  }
  // From the middle canvas, which must be up to date one picture pixel round the box.
  function RedrawShown(x0, y0, x1, y1) {
    // The smooth scale reaches one picture pixel further each way.
    const sx = shown.width / kWidth;
    const sy = shown.height / kHeight;
    const left = Math.max(0, Math.floor((x0 - 1) * sx));
    const top = Math.max(0, Math.floor((y0 - 1) * sy));
    const right = Math.min(shown.width, Math.ceil((x1 + 2) * sx));
    const bottom = Math.min(shown.height, Math.ceil((y1 + 2) * sy));
    shownContext.save();
    shownContext.beginPath();
    shownContext.rect(left, top, right - left, bottom - top);
    shownContext.clip();
    shownContext.imageSmoothingEnabled = true;
    shownContext.imageSmoothingQuality = 'low';
    shownContext.drawImage(middle, 0, 0, shown.width, shown.height);
    shownContext.restore();
  }

  // The picture's shape, and the room its stage gives it (less the column of the problems shown
  // large beside it, labels.js: GorbelQex.labelColumn CSS px on the left).
  GQ.pictureShape = kShape;
  GQ.labelColumn = 0;
  function Layout() {
    const dpr = window.devicePixelRatio || 1;
    const column = Math.round(GQ.labelColumn * dpr);
    const roomX = Math.floor(stage.clientWidth * dpr) - column;
    const roomY = Math.floor(stage.clientHeight * dpr);
    const k = Math.max(1, Math.floor(Math.min(roomX / kShape[0], roomY / kShape[1])));
    let width = kShape[0] * k;
    let height = kShape[1] * k;
    const n = Math.floor(Math.min(roomX / kWholeSize[0], roomY / kWholeSize[1]));
    if (n >= 1 && kWholeSize[0] * n >= kWholeShare * width) {
      width = kWholeSize[0] * n;
      height = kWholeSize[1] * n;
    }
    const sx = width / kWidth;
    const sy = height / kHeight;
    // The whole multiples: the next ones up, so that the smooth step only makes smaller.
    const middleX = kWidth * Math.max(1, Math.ceil(sx - 1e-9));
    const middleY = kHeight * Math.max(1, Math.ceil(sy - 1e-9));
    if (shown.width !== width || shown.height !== height || middle.width !== middleX ||
        middle.height !== middleY) {
      middle.width = middleX;
      middle.height = middleY;
      shown.width = width;
      shown.height = height;
      Redraw();
    }
    frame.style.width = width / dpr + 'px';
    frame.style.height = height / dpr + 'px';
    frame.style.left = (column + Math.floor((roomX - width) / 2)) / dpr + 'px';
    // Beside the problems shown large, at the top: the room left below is the answer's.
    frame.style.top = (column ? 0 : Math.floor((roomY - height) / 2)) / dpr + 'px';
    view.scale = [sx, sy];
    GQ.tell('layout');
  }
  GQ.Layout = Layout;
  window.addEventListener('resize', Layout);
  if (window.ResizeObserver) new ResizeObserver(Layout).observe(stage);
  Layout();

  // The program tells when it has put a new picture: it is taken at once (the game draws on
  // meanwhile) and drawn at once, or, when one was drawn less than a display frame ago, at the
  // next animation frame (the latest one taken by then). Drawing at once spares the page a wake
  // for the animation frame. Only what changed is drawn again.
  const kFrameMs = 16;
  const kMaxPictureTimes = 2000;
  const pending = new Uint32Array(kWidth * kHeight);
  let framePending = false;
  let lastPresent = -Infinity;
  // What changed is found and drawn in bands of rows, each as wide as its own changes: a shot's
  // slanting line or a splotch changes little of the box round it.
  const kBandRows = 8;
  function Present() {
    framePending = false;
    lastPresent = performance.now();
    const next = pending;
    const bands = [];
    for (let top = 0; top < kHeight; top += kBandRows) {
      let x0 = kWidth;
      let x1 = -1;
      let y0 = -1;
      let y1 = -1;
      const bottom = Math.min(kHeight, top + kBandRows);
      for (let y = top, i = top * kWidth; y < bottom; ++y) {
        for (let x = 0; x < kWidth; ++x, ++i) {
          if (next[i] === previous[i]) continue;
          if (x < x0) x0 = x;
          if (x > x1) x1 = x;
          if (y0 < 0) y0 = y;
          y1 = y;
        }
      }
      if (x1 >= 0) bands.push([x0, y0, x1, y1]);
    }
    if (bands.length === 0) return;
    previous.set(next);
    image.data.set(new Uint8Array(next.buffer));
    for (const [x0, y0, x1, y1] of bands) {
      sourceContext.putImageData(image, 0, 0, x0, y0, x1 - x0 + 1, y1 - y0 + 1);
      RedrawMiddle(x0, y0, x1, y1);
    }
    for (const [x0, y0, x1, y1] of bands) RedrawShown(x0, y0, x1, y1);
    ++view.presents;
  }
  // atMs: the game's time of the picture; dueMs: when that is on the game's clock (GQ.Now).
  GQ.PictureChanged = function(atMs, dueMs) {
    if (!view.ready) return;
    const pixels = Module._gq_web_frame();
    if (pixels === 0) return;
    if (view.pictures.length >= kMaxPictureTimes) view.pictures.splice(0, kMaxPictureTimes / 2);
    const real = performance.now();
    view.pictures.push({t: atMs, real, due: dueMs + real - GQ.Now()});
    pending.set(Module.HEAPU32.subarray(pixels / 4, pixels / 4 + kWidth * kHeight));
    if (framePending) return;
    if (performance.now() - lastPresent >= kFrameMs) {
      Present();
      return;
    }
    framePending = true;
    window.requestAnimationFrame(Present);
  };
  sourceContext.fillStyle = '#000';
  sourceContext.fillRect(0, 0, kWidth, kHeight);
  previous.fill(0xFF000000);
  Redraw();

  // ---- Full screen ---------------------------------------------------------------------------

  const button = document.getElementById('fullscreen');
  const root = document.documentElement;
  GQ.ToggleFullscreen = function() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (root.requestFullscreen) {
      root.requestFullscreen({navigationUI: 'hide'}).catch((err) => {
        console.warn('gorbel: no full screen:', err);
      });
    }
  };
  if (!document.fullscreenEnabled) {
    button.hidden = true;
  } else {
    button.addEventListener('mousedown', (e) => e.preventDefault());
    button.addEventListener('click', GQ.ToggleFullscreen);
    document.addEventListener('fullscreenchange', function() {
      button.textContent = document.fullscreenElement ? GQ._('Leave full screen') : GQ._('Full screen');
    });
  }
})(window.GorbelQex);
