// The page's catalogs made from po/: what msgfmt takes, nothing else, and for the real
// catalogs the very texts gettext gives on the desktop.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {mkdtempSync, readFileSync, readdirSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import test from 'node:test';

import {Catalog} from '../../tools/po_json/po_json.mjs';

const kRoot = new URL('../..', import.meta.url).pathname;
const kHeader = 'msgid ""\nmsgstr ""\n"Language: fr\\n"\n"Plural-Forms: nplurals=2; plural=(n > 1);\\n"\n\n';

test('takes what msgfmt takes', () => {
  const po = kHeader + [
    '#: src/a.cpp\n#, c-format\nmsgid "a %s\\n"\nmsgstr "un %s\\n"\n',
    'msgid ""\n"two "\n"lines"\nmsgstr ""\n"deux "\n"lignes \\"ici\\" \\\\ \\t"\n',
    'msgid "one"\nmsgid_plural "many"\nmsgstr[0] "un"\nmsgstr[1] "plusieurs"\n',
    '#, fuzzy\nmsgid "guessed"\nmsgstr "deviné"\n',
    '#, c-format\n#, fuzzy\nmsgid "guessed too"\nmsgstr "deviné aussi"\n',
    'msgid "empty"\nmsgstr ""\n',
    'msgid "half"\nmsgid_plural "halves"\nmsgstr[0] "moitié"\nmsgstr[1] ""\n',
    'msgctxt "menu"\nmsgid "one"\nmsgstr "autre"\n',
    '#~ msgid "gone"\n#~ msgstr "parti"\n',
  ].join('\n');
  assert.deepEqual(Catalog(po, 'x.po'), {
    language: 'fr',
    plural: 'n>1',
    texts: {'a %s\n': 'un %s\n', 'two lines': 'deux lignes "ici" \\ \t', one: ['un', 'plusieurs']},
  });
});

test('refuses what it cannot read right', () => {
  for (const [po, why] of [
    ['msgid "a"\nmsgstr "b"\n', /no header/],
    ['msgid ""\nmsgstr "Plural-Forms: nplurals=2; plural=n>1;\\n"\n', /names no Language/],
    [kHeader.replace('(n > 1)', '(n%10==1 ? 0 : 1)'), /plural rule .* not known/],
    [kHeader + 'msgid "a\\q"\nmsgstr "b"\n', /x\.po:6: unknown escape/],
    [kHeader + 'msgid "a"\nmsgstr b\n', /x\.po:7: not a line/],
  ]) {
    assert.throws(() => Catalog(po, 'x.po'), why);
  }
});

// msgfmt compiles the catalog, msgunfmt writes back what it kept: the same texts.
test('the real catalogs give what gettext gives', () => {
  const work = mkdtempSync(join(tmpdir(), 'po-json-'));
  try {
    const languages = readdirSync(join(kRoot, 'po')).filter((f) => f.endsWith('.po'));
    assert.ok(languages.length >= 4);
    for (const file of languages) {
      const po = join(kRoot, 'po', file);
      const mo = join(work, `${file}.mo`);
      execFileSync('msgfmt', ['-o', mo, po]);
      const kept = execFileSync('msgunfmt', [mo], {encoding: 'utf8'});
      const ours = Catalog(readFileSync(po, 'utf8'), po);
      assert.deepEqual(ours.texts, Catalog(kept, mo).texts, file);
      assert.ok(Object.keys(ours.texts).length > 100, file);
    }
  } finally {
    rmSync(work, {recursive: true, force: true});
  }
});
