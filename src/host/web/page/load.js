// Loads the program (gorbel.js, then gorbel.wasm), saying how far it has got, and what went
// wrong if it cannot. The single-file page has the program inlined in place of this file.
'use strict';

(function(GQ) {
  const kScript = 'gorbel.js';
  const kWasm = 'gorbel.wasm';
  const kWasmMagic = [0x00, 0x61, 0x73, 0x6d];

  async function FetchWasm() {
    let response;
    try {
      response = await fetch(kWasm, {credentials: 'same-origin'});
    } catch (err) {
      throw ['network'];
    }
    if (!response.ok) throw ['missing', kWasm, `${response.status} ${response.statusText}`.trim()];
    const total = Number(response.headers.get('Content-Length')) || 0;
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
        GQ.LoadProgress(Math.min(1, got / total));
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
    if (!kWasmMagic.every((b, i) => bytes[i] === b)) {
      throw ['type', kWasm, response.headers.get('Content-Type') || 'no type'];
    }
    return bytes;
  }

  Module.instantiateWasm = function(imports, receive) {
    FetchWasm()
        .then((bytes) => WebAssembly.instantiate(bytes, imports))
        .then((result) => receive(result.instance, result.module))
        .catch((err) => {
          if (Array.isArray(err)) GQ.Fail(...err);
          else GQ.Fail('broken', err && err.message ? err.message : err);
        });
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

  const script = document.createElement('script');
  script.src = kScript;
  script.onerror = () => GQ.Fail('script', kScript);
  document.body.appendChild(script);
})(window.GorbelQex);
