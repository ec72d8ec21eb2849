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
  const shown = document.getElementById('shown');
  const shownContext = shown.getContext('2d', {alpha: false});
  const stage = document.getElementById('stage');
  const frame = document.getElementById('frame');

  function Redraw() {
    shownContext.imageSmoothingEnabled = false;
    shownContext.drawImage(source, 0, 0, shown.width, shown.height);
  }

  function Layout() {
    const dpr = window.devicePixelRatio || 1;
    const roomX = Math.floor(stage.clientWidth * dpr);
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
    // The canvas holds the picture at whole multiples, at least the size shown.
    const backingX = kWidth * Math.max(1, Math.ceil(sx - 1e-9));
    const backingY = kHeight * Math.max(1, Math.ceil(sy - 1e-9));
    if (shown.width !== backingX || shown.height !== backingY) {
      shown.width = backingX;
      shown.height = backingY;
      Redraw();
    }
    shown.classList.toggle('whole', backingX === width && backingY === height);
    frame.style.width = width / dpr + 'px';
    frame.style.height = height / dpr + 'px';
    frame.style.left = Math.floor((roomX - width) / 2) / dpr + 'px';
    frame.style.top = Math.floor((roomY - height) / 2) / dpr + 'px';
    view.scale = [sx, sy];
  }
  window.addEventListener('resize', Layout);
  if (window.ResizeObserver) new ResizeObserver(Layout).observe(stage);
  Layout();

  // The program tells when it has put a new picture; it is fetched at the next animation frame
  // (and never more often than that).
  let framePending = false;
  function Present() {
    framePending = false;
    if (!view.ready) return;
    const pixels = Module._gq_web_frame();
    if (pixels === 0) return;
    image.data.set(Module.HEAPU8.subarray(pixels, pixels + kWidth * kHeight * 4));
    sourceContext.putImageData(image, 0, 0);
    Redraw();
    ++view.presents;
  }
  GQ.PictureChanged = function() {
    if (framePending) return;
    framePending = true;
    window.requestAnimationFrame(Present);
  };
  sourceContext.fillStyle = '#000';
  sourceContext.fillRect(0, 0, kWidth, kHeight);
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
      button.textContent = document.fullscreenElement ? 'Leave full screen' : 'Full screen';
    });
  }
})(window.GorbelQex);
