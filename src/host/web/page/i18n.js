// The page's texts in its language, from the catalogs the build made of po/ (catalogs.js), the
// desktop's very catalogs:  GorbelQex._('text'), .NGettext(one, many, n) and
// .Fill(text, ...values) as the desktop's _(), NGettext and Fill. A text kept in a table is
// marked N_('text') there and translated where it is shown.
// The language: ?lang=CODE, else the one chosen in the grown-ups' part of the help (remembered in
// this browser), else the first of the browser's languages there is a catalog for, else English.
// A language asked for by ?lang= without a catalog gives English, and a note says so.
// gorbel.language is the catalog's code ('' for English), gorbel.languages the codes there are.
'use strict';

(function(GQ) {
  const catalogs = window.GorbelQexCatalogs || {};
  const kStoreKey = 'gorbel-qex.language';
  const kPlurals = {'n!=1': (n) => (n !== 1 ? 1 : 0), 'n>1': (n) => (n > 1 ? 1 : 0)};

  // The catalog a language's code takes ('fr-CA' takes fr_CA, else fr): its code, '' for
  // English, null when there is none.
  function Match(code) {
    const parts = String(code).trim().replace('-', '_').split('_');
    const language = parts[0].toLowerCase();
    const full = parts.length > 1 ? language + '_' + parts[1].toUpperCase() : language;
    for (const c of [full, language]) {
      if (Object.prototype.hasOwnProperty.call(catalogs, c)) return c;
    }
    return language === 'en' ? '' : null;
  }

  function Stored() {
    try {
      return window.localStorage.getItem(kStoreKey) || '';
    } catch (err) {
      return '';
    }
  }

  function Choose() {
    const asked = new URLSearchParams(window.location.search).get('lang');
    if (asked) {
      const found = Match(asked);
      if (found !== null) return {code: found, note: ''};
      return {code: '', note: `There is no translation into '${asked}' (there are: ` +
                                  `${Object.keys(catalogs).sort().join(', ')}); the page is in English.`};
    }
    const stored = Match(Stored() || 'none');
    if (stored !== null && Stored()) return {code: stored, note: ''};
    for (const l of navigator.languages || [navigator.language || '']) {
      const found = Match(l);
      if (found !== null) return {code: found, note: ''};
    }
    return {code: '', note: ''};
  }

  const chosen = Choose();
  const catalog = catalogs[chosen.code] || {plural: 'n!=1', texts: {}};
  const plural = kPlurals[catalog.plural] || kPlurals['n!=1'];

  GQ._ = function(english) {
    const t = catalog.texts[english];
    return typeof t === 'string' ? t : english;
  };
  GQ.NGettext = function(one, many, n) {
    const t = catalog.texts[one];
    if (Array.isArray(t)) return t[plural(n)] ?? (n === 1 ? one : many);
    return n === 1 ? one : many;
  };
  // Each %s or %d (in order) replaced by the next value, %% by %; a placeholder with no value
  // left stays as it is.
  GQ.Fill = function(text, ...values) {
    let next = 0;
    return String(text).replace(/%([%sd])/g, (whole, kind) => {
      if (kind === '%') return '%';
      return next < values.length ? String(values[next++]) : whole;
    });
  };
  // The catalog as the program takes it (web_bridge.h's gq_web_catalog): the code, then the
  // plural rule and each text with its forms, records and fields set apart by U+001E and U+001F.
  GQ.CatalogTable = function() {
    const records = [chosen.code, catalog.plural];
    for (const [english, forms] of Object.entries(catalog.texts)) {
      records.push([english, ...(Array.isArray(forms) ? forms : [forms])].join('\x1f'));
    }
    return records.filter((r) => !/[\x1e]/.test(r)).join('\x1e');
  };
  GQ.view.language = chosen.code;
  GQ.view.languages = Object.keys(catalogs).sort();
  document.documentElement.lang = chosen.code ? chosen.code.replace('_', '-') : 'en';
  if (chosen.note) GQ.notes.show('language', chosen.note);

  const _ = GQ._;
  const N_ = (english) => english;

  // The page's own texts in index.html: each element's first text, and the labels.
  const kPageTexts = [
    ['#overlay-text', N_('Loading...')],
    ['#pad [data-when="title score"] .big', N_('Play')],
    ['#pad [data-key="16"]', N_('Options')],
    ['#end-button', N_('End game')],
    ['#pause-button', N_('Pause')],
    ['#pad .asking p', N_('End the game?')],
    ['#end-yes', N_('Yes')],
    ['#end-no', N_('No')],
    ['#pad .fire', N_('Fire')],
    ['#pad .start', N_('Start')],
    ['#fullscreen', N_('Full screen')],
    ['#help summary', N_('For grown-ups: keys and options')],
    ['#language-label', N_('Language:')],
  ];
  const kLabels = [
    ['#shown', N_('The game')],
    ['#pad', N_('Game buttons')],
  ];
  for (const [selector, english] of kPageTexts) {
    const e = document.querySelector(selector);
    const text = e && [...e.childNodes].find((n) => n.nodeType === Node.TEXT_NODE && n.data.trim());
    if (text) text.data = text.data.replace(english, _(english));
  }
  for (const [selector, english] of kLabels) {
    const e = document.querySelector(selector);
    if (e) e.setAttribute('aria-label', _(english));
  }

  // The choice in the grown-ups' part of the help: remembered, and the page reloaded in it.
  const select = document.getElementById('language');
  if (select) {
    const names = {'': 'English', de: 'Deutsch', es: 'Español', fr: 'Français', pt: 'Português'};
    for (const code of ['', ...GQ.view.languages]) {
      select.append(GQ.El('option', {value: code, text: names[code] || code}));
    }
    select.value = chosen.code;
    select.addEventListener('change', () => {
      try {
        window.localStorage.setItem(kStoreKey, select.value || 'en');
      } catch (err) {
        // Not remembered: the address's ?lang= still chooses.
      }
      const url = new URL(window.location.href);
      url.searchParams.delete('lang');
      window.location.replace(url.href);
    });
  }
})(window.GorbelQex);
