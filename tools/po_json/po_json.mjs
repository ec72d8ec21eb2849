// The page's catalogs, from the same po/ files the desktop compiles with msgfmt:
//   node po_json.mjs OUT_DIR [--script FILE] PO_FILE...
// writes OUT_DIR/LANG.json for each po/LANG.po:
//   {"language": "fr", "plural": "n>1", "texts": {"English": "texte", "one": ["un", "plusieurs"]}}
// with what msgfmt would take: no header, no fuzzy, obsolete or untranslated entry. "plural"
// names the catalog's Plural-Forms rule (only those known here: a new rule is refused, not
// guessed). --script also writes FILE, a script of the page that gives them all to it (as
// window.GorbelQexCatalogs, by language), so that the page that is one file has them too. Each
// file is written beside its place and renamed into it.
import {mkdirSync, readFileSync, renameSync, writeFileSync} from 'node:fs';
import {basename, join} from 'node:path';

// The Plural-Forms rules the lookups know, by their expression without spaces.
const kPluralRules = {
  '(n!=1)': 'n!=1',
  'n!=1': 'n!=1',
  '(n>1)': 'n>1',
  'n>1': 'n>1',
};

// A po file's quoted string's text (the part between the quotes).
function Unquote(text, where) {
  let out = '';
  for (let i = 0; i < text.length; ++i) {
    const c = text[i];
    if (c !== '\\') {
      out += c;
      continue;
    }
    const e = text[++i];
    const escapes = {n: '\n', t: '\t', r: '\r', '"': '"', '\\': '\\', a: '\x07', b: '\b',
                     f: '\f', v: '\v'};
    if (!(e in escapes)) throw new Error(`${where}: unknown escape \\${e ?? ''}`);
    out += escapes[e];
  }
  return out;
}

// The entries of a po file: [{msgid, plural, msgstr: [..], fuzzy}], in order.
export function ParsePo(text, name) {
  const entries = [];
  let entry = null;
  let field = null;
  let fuzzy = false;
  const finish = () => {
    if (entry) entries.push(entry);
    entry = null;
    field = null;
  };
  const lines = text.split('\n');
  lines.forEach((raw, index) => {
    const where = `${name}:${index + 1}`;
    const line = raw.trim();
    if (line === '') {
      finish();
      fuzzy = false;
      return;
    }
    if (line.startsWith('#~')) return;  // obsolete
    if (line.startsWith('#,')) {
      if (entry && entry.msgstr.length) finish();
      fuzzy = fuzzy || line.slice(2).split(',').map((f) => f.trim()).includes('fuzzy');
      return;
    }
    if (line.startsWith('#')) return;
    const keyword = line.match(/^(msgctxt|msgid_plural|msgid|msgstr(?:\[(\d+)\])?)\s+"(.*)"$/);
    if (keyword) {
      const [, key, index2, body] = keyword;
      if (key === 'msgid' || key === 'msgctxt') {
        if (entry && entry.msgstr.length) {
          finish();
        }
        if (!entry) {
          entry = {msgid: null, plural: null, msgstr: [], fuzzy, context: null};
          fuzzy = false;
        }
      }
      if (!entry) throw new Error(`${where}: ${key} before msgid`);
      const value = Unquote(body, where);
      if (key === 'msgctxt') field = ['context'];
      else if (key === 'msgid') field = ['msgid'];
      else if (key === 'msgid_plural') field = ['plural'];
      else field = ['msgstr', index2 === undefined ? 0 : Number(index2)];
      Set(entry, field, value);
      return;
    }
    const more = line.match(/^"(.*)"$/);
    if (more && entry && field) {
      Set(entry, field, Get(entry, field) + Unquote(more[1], where));
      return;
    }
    throw new Error(`${where}: not a line of a po file: ${raw}`);
  });
  finish();
  return entries;
}

function Set(entry, field, value) {
  if (field[0] === 'msgstr') entry.msgstr[field[1]] = value;
  else entry[field[0]] = value;
}
function Get(entry, field) {
  return field[0] === 'msgstr' ? entry.msgstr[field[1]] : entry[field[0]];
}

// The page's catalog of a po file's text.
export function Catalog(text, name) {
  const entries = ParsePo(text, name);
  const header = entries.find((e) => e.msgid === '' && e.context === null);
  if (!header) throw new Error(`${name}: no header`);
  const headerText = header.msgstr[0] ?? '';
  const language = (headerText.match(/^Language: *(\S+)/m) ?? [])[1];
  if (!language) throw new Error(`${name}: the header names no Language`);
  const forms = (headerText.match(/^Plural-Forms:.*plural=([^;]+);?/m) ?? [])[1];
  const plural = forms === undefined ? 'n!=1' : kPluralRules[forms.replace(/\s+/g, '')];
  if (!plural) throw new Error(`${name}: the plural rule '${forms}' is not known to po_json.mjs`);
  const texts = {};
  for (const e of entries) {
    if (e === header || e.fuzzy || e.context !== null) continue;
    if (e.plural !== null) {
      if (e.msgstr.length === 2 && e.msgstr.every((s) => s)) texts[e.msgid] = e.msgstr;
    } else if (e.msgstr[0]) {
      texts[e.msgid] = e.msgstr[0];
    }
  }
  return {language, plural, texts};
}

function WriteReplacing(path, text) {
  writeFileSync(`${path}.part`, text);
  renameSync(`${path}.part`, path);
}

function Main(args) {
  let script = '';
  if (args[1] === '--script') {
    script = args[2] ?? '';
    args = [args[0], ...args.slice(3)];
  }
  if (args.length < 2 || (args.includes('--script') && !script)) {
    process.stderr.write('usage: node po_json.mjs OUT_DIR [--script FILE] PO_FILE...\n');
    return 2;
  }
  const [out, ...files] = args;
  mkdirSync(out, {recursive: true});
  const all = {};
  for (const file of files) {
    const catalog = Catalog(readFileSync(file, 'utf8'), file);
    all[catalog.language] = catalog;
    WriteReplacing(join(out, `${basename(file, '.po')}.json`), JSON.stringify(catalog) + '\n');
  }
  if (script) {
    WriteReplacing(script, '// Made by tools/po_json/po_json.mjs from po/: do not edit.\n' +
                               `window.GorbelQexCatalogs = ${JSON.stringify(all)};\n`);
  }
  return 0;
}

if (process.argv[1] && import.meta.url === new URL(`file://${process.argv[1]}`).href) {
  try {
    process.exitCode = Main(process.argv.slice(2));
  } catch (e) {
    process.stderr.write(`po_json: ${e.message}\n`);
    process.exitCode = 1;
  }
}
