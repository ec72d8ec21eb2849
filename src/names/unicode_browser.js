// SPDX-License-Identifier: GPL-2.0-or-later
// The browser's Unicode for names/unicode_browser.cpp (linked into every program of the browser
// build that has the names): String.normalize and the case mappings of JavaScript, and its
// Unicode property classes. Folding one character at a time as upper case then lower case, until
// nothing changes, is Unicode's full default folding for every character but two groups, written
// out here: the dotless i keeps its own letter (only a Turkic folding makes it i), and the
// Cherokee letters fold to their capitals. The names' table test (tests/names) holds both
// editions to the same keys.
mergeInto(LibraryManager.library, {
  // The folded text into out when it fits in size bytes; returns the bytes it needs, its end
  // included.
  gq_names_fold_js: function(text, out, size) {
    const ignorable = /\p{Default_Ignorable_Code_Point}/u;
    const fold = (ch) => {
      const cp = ch.codePointAt(0);
      if (cp === 0x131) return ch;
      if ((cp >= 0x13A0 && cp <= 0x13FF) || (cp >= 0xAB70 && cp <= 0xABBF)) return ch.toUpperCase();
      let folded = ch;
      for (let i = 0; i < 4; ++i) {
        const next = folded.toUpperCase().toLowerCase();
        if (next === folded) break;
        folded = next;
      }
      return folded;
    };
    let kept = '';
    for (const ch of UTF8ToString(text).normalize('NFD')) {
      if (!ignorable.test(ch)) kept += fold(ch);
    }
    const folded = kept.normalize('NFD').normalize('NFC');
    const need = lengthBytesUTF8(folded) + 1;
    if (need <= size) stringToUTF8(folded, out, size);
    return need;
  },
  // 0 another character, 1 a space, 2 a combining mark, 3 a default-ignorable character.
  gq_names_kind_js: function(cp) {
    const ch = String.fromCodePoint(cp);
    if (/\p{Default_Ignorable_Code_Point}/u.test(ch)) return 3;
    if (/\p{Zs}/u.test(ch)) return 1;
    if (/\p{M}/u.test(ch)) return 2;
    return 0;
  },
});
