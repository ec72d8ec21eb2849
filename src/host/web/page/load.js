// Loads the program (gorbel.js and gorbel.wasm, fetched at once), saying how far it has got over
// both, and what went wrong if it cannot. The single-file page has the program inlined in place of this file.
'use strict';

(function(GQ) {
  const kScript = 'gorbel.js';
  const kWasm = 'gorbel.wasm';
  const kWasmMagic = [0x00, 0x61, 0x73, 0x6d];

  // Bytes fetched and expected of each file, for the loading percentage over all of them.
  const progress = {};
  function Report() {
    let got = 0;
    let total = 0;
    for (const p of Object.values(progress)) {
      got += Math.min(p.got, p.total);
      total += p.total;
    }
    if (total > 0) GQ.LoadProgress(got / total);
  }

  // A file of the program, its progress reported as it comes.
  async function Fetch(name) {
    let response;
    try {
      response = await fetch(name, {credentials: 'same-origin'});
    } catch (err) {
      throw ['network'];
    }
    if (!response.ok) throw ['missing', name, `${response.status} ${response.statusText}`.trim()];
    const total = Number(response.headers.get('Content-Length')) || 0;
    progress[name] = {got: 0, total};
    Report();
    let bytes;
    if (total > 0 && response.body && response.body.getReader) {
      const reader = response.body.getReader();
      const parts = [];
      let got = 0;
      for (;;) {
        const {done, value} = await reader.read().catch(() => {
          throw ['network'];
        });
        if (done) break;
        parts.push(value);
        got += value.length;
        progress[name].got = got;
        Report();
      }
      bytes = new Uint8Array(got);
      let at = 0;
      for (const part of parts) {
        bytes.set(part, at);
        at += part.length;
      }
    } else {
      bytes = new Uint8Array(await response.arrayBuffer().catch(() => {
        throw ['network'];
      }));
    }
    return {bytes, type: response.headers.get('Content-Type') || 'no type'};
  }

  function Failed(err) {
    if (Array.isArray(err)) GQ.Fail(...err);
    else GQ.Fail('broken', err && err.message ? err.message : err);
  }

  // Both files are fetched at once; the program asks for its wasm when its script has run.
  const wasm = Fetch(kWasm).then(({bytes, type}) => {
    if (!kWasmMagic.every((b, i) => bytes[i] === b)) throw ['type', kWasm, type];
    return bytes;
  });
  wasm.catch(() => {});  // said when the program asks for it, or by the script's failure

  Module.instantiateWasm = function(imports, receive) {
    wasm.then((bytes) => WebAssembly.instantiate(bytes, imports))
        .then((result) => receive(result.instance, result.module))
        .catch(Failed);
    return {};
  };

  // Served over http(s), the page keeps its files for playing offline (not the build tree's
  // page, which has no service worker, nor one opened from a file).
  if ('serviceWorker' in navigator && window.isSecureContext &&
      window.location.protocol !== 'file:') {
    window.addEventListener('load', function() {
      navigator.serviceWorker.register('service_worker.js').catch(function(err) {
        console.info('gorbel: no offline copy:', err.message);
      });
    });
  }

  Fetch(kScript).then(({bytes}) => {
    const script = document.createElement('script');
    script.textContent = new TextDecoder().decode(bytes);
    document.body.appendChild(script);
  }).catch((err) => Failed(Array.isArray(err) && err[0] === 'network' ? ['script', kScript] : err));
})(window.GorbelQex);
