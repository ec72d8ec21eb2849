// The bundle a school can host, from a built web tree:
//   node dist.mjs BUILD_DIR OUT_DIR VERSION
// writes OUT_DIR/gorbel-qex-web/ (only the files to serve, with a service worker that keeps
// them for playing offline, the licence, and the single-file page as gorbel-qex-VERSION.html),
// OUT_DIR/gorbel-qex-web-VERSION.zip (that folder) and OUT_DIR/gorbel-qex.html (the whole game
// in one file, to open from a file). Each is
// written beside its place and then renamed into it. The zip's files are dated
// $SOURCE_DATE_EPOCH when it is set, so that the same sources make the same zip.
import {createHash} from 'node:crypto';
import {existsSync, mkdirSync, readFileSync, renameSync, rmSync, writeFileSync} from 'node:fs';
import {dirname, join} from 'node:path';
import {crc32, deflateRawSync, deflateSync, inflateSync} from 'node:zlib';

const kFolder = 'gorbel-qex-web';
const kSingleFile = 'gorbel-qex.html';

// The files the page names, in the order it loads them.
function PageParts(html) {
  const scripts = [...html.matchAll(/<script src="([^"]+)"><\/script>/g)].map((m) => m[1]);
  const styles = [...html.matchAll(/<link rel="stylesheet" href="([^"]+)">/g)].map((m) => m[1]);
  const icons = [...html.matchAll(/<link rel="(?:icon|apple-touch-icon)"[^>]* href="([^"]+)">/g)]
                    .map((m) => m[1]);
  return {scripts, styles, icons};
}

// A PNG with its image data deflated at the highest level (the icon tool stores it raw).
function CompressPng(png) {
  const chunks = [];
  const idat = [];
  for (let at = 8; at < png.length;) {
    const length = png.readUInt32BE(at);
    const type = png.toString('latin1', at + 4, at + 8);
    const data = png.subarray(at + 8, at + 8 + length);
    if (type === 'IDAT') idat.push(data);
    else chunks.push([type, data]);
    if (type === 'IDAT' && idat.length === 1) chunks.push(['IDAT', null]);
    at += 12 + length;
  }
  const out = [png.subarray(0, 8)];
  for (const [type, data] of chunks) {
    const body = type === 'IDAT' ?
        deflateSync(inflateSync(Buffer.concat(idat)), {level: 9}) : data;
    const head = Buffer.alloc(8);
    head.writeUInt32BE(body.length, 0);
    head.write(type, 4, 'latin1');
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), body])) >>> 0, 0);
    out.push(head, body, crc);
  }
  return Buffer.concat(out);
}

// A zip of `files` ({name, data}), deflated, with the time of `date`.
function Zip(files, date) {
  const time = (date.getHours() << 11) | (date.getMinutes() << 5) | (date.getSeconds() >> 1);
  const day = ((date.getFullYear() - 1980) << 9) | ((date.getMonth() + 1) << 5) | date.getDate();
  const locals = [];
  const central = [];
  let offset = 0;
  for (const {name, data} of files) {
    const packed = deflateRawSync(data, {level: 9});
    const nameBytes = Buffer.from(name, 'utf8');
    const crc = crc32(data) >>> 0;
    const local = Buffer.alloc(30);
    local.writeUInt32LE(0x04034b50, 0);
    local.writeUInt16LE(20, 4);
    local.writeUInt16LE(0x0800, 6);  // names in UTF-8
    local.writeUInt16LE(8, 8);       // deflated
    local.writeUInt16LE(time, 10);
    local.writeUInt16LE(day, 12);
    local.writeUInt32LE(crc, 14);
    local.writeUInt32LE(packed.length, 18);
    local.writeUInt32LE(data.length, 22);
    local.writeUInt16LE(nameBytes.length, 26);
    locals.push(local, nameBytes, packed);
    const entry = Buffer.alloc(46);
    entry.writeUInt32LE(0x02014b50, 0);
    entry.writeUInt16LE(0x0314, 4);  // made on Unix, version 2.0
    entry.writeUInt16LE(20, 6);
    entry.writeUInt16LE(0x0800, 8);
    entry.writeUInt16LE(8, 10);
    entry.writeUInt16LE(time, 12);
    entry.writeUInt16LE(day, 14);
    entry.writeUInt32LE(crc, 16);
    entry.writeUInt32LE(packed.length, 20);
    entry.writeUInt32LE(data.length, 24);
    entry.writeUInt16LE(nameBytes.length, 28);
    entry.writeUInt32LE(((name.endsWith('/') ? 0o40755 : 0o100644) << 16) >>> 0, 38);
    entry.writeUInt32LE(offset, 42);
    central.push(entry, nameBytes);
    offset += 30 + nameBytes.length + packed.length;
  }
  const centralBytes = Buffer.concat(central);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(files.length, 8);
  end.writeUInt16LE(files.length, 10);
  end.writeUInt32LE(centralBytes.length, 12);
  end.writeUInt32LE(offset, 16);
  return Buffer.concat([...locals, centralBytes, end]);
}

// Inlined into a <script>, a text must not close the element early.
function ScriptText(text) {
  return text.replace(/<\/(script)/gi, '<\\/$1');
}

function WriteReplacing(path, data) {
  const temporary = `${path}.tmp-${process.pid}`;
  writeFileSync(temporary, data);
  renameSync(temporary, path);
}

export function MakeBundle(buildDir, outDir, version) {
  const read = (name) => readFileSync(join(buildDir, name));
  const html = read('index.html').toString('utf8');
  const parts = PageParts(html);

  // The served folder.
  const served = new Map();
  served.set('index.html', Buffer.from(html, 'utf8'));
  for (const name of [...parts.styles, ...parts.scripts, 'gorbel.js', 'gorbel.wasm',
                      'manifest.webmanifest']) {
    served.set(name, read(name));
  }
  const manifest = JSON.parse(read('manifest.webmanifest').toString('utf8'));
  for (const name of new Set([...parts.icons, ...manifest.icons.map((i) => i.src)])) {
    served.set(name, name.endsWith('.png') ? CompressPng(read(name)) : read(name));
  }
  // The service worker keeps exactly these files; its name for them changes with their
  // contents, so that a new bundle replaces the old one in the browsers that had it.
  const hash = createHash('sha256');
  for (const [name, data] of served) hash.update(name).update('\0').update(data);
  const files = [...served.keys()];
  const worker = read('service_worker.js.in').toString('utf8')
                     .replace('@CACHE@', `gorbel-qex-${version}-${hash.digest('hex').slice(0, 12)}`)
                     .replace('@FILES@', JSON.stringify(files));
  served.set('service_worker.js', Buffer.from(worker, 'utf8'));
  const licence = new URL('../../../LICENSE', import.meta.url);
  if (existsSync(licence)) served.set('LICENSE', readFileSync(licence));

  // The single file: the style sheet, the page's scripts and the program (with its wasm
  // inside) inlined; the small icon as a data URL; nothing a file cannot use (the manifest,
  // the service worker, which load.js would register).
  const icon = served.get(parts.icons.find((i) => i.endsWith('.png')));
  let single = html;
  single = single.replace(/<link rel="(?:icon|apple-touch-icon|manifest)"[^>]*>\n/g, '');
  single = single.replace('</title>\n',
                          `</title>\n<link rel="icon" type="image/png" href="data:image/png;base64,${
                              icon.toString('base64')}">\n`);
  for (const name of parts.styles) {
    // The pictures the style sheet names (the icons), inlined as data URLs.
    const style = read(name).toString('utf8').replace(/url\("(icons\/[^"]+\.png)"\)/g,
        (whole, file) => served.has(file) ?
            `url("data:image/png;base64,${served.get(file).toString('base64')}")` : whole);
    single = single.replace(`<link rel="stylesheet" href="${name}">`,
                            () => `<style>\n${style}</style>`);
  }
  for (const name of parts.scripts) {
    const text = name === 'load.js' ? read('single/gorbel.js') : read(name);
    single = single.replace(`<script src="${name}"></script>`,
                            () => `<script>\n${ScriptText(text.toString('utf8'))}</script>`);
  }
  // The folder holds it too, under the release's name, for whoever opens the folder's page
  // from a file (which cannot load the program beside it: the page says to open this one).
  served.set(`gorbel-qex-${version}.html`, Buffer.from(single, 'utf8'));

  mkdirSync(outDir, {recursive: true});
  const folder = join(outDir, kFolder);
  const temporary = `${folder}.tmp-${process.pid}`;
  rmSync(temporary, {recursive: true, force: true});
  for (const [name, data] of served) {
    mkdirSync(dirname(join(temporary, name)), {recursive: true});
    writeFileSync(join(temporary, name), data);
  }
  rmSync(folder, {recursive: true, force: true});
  renameSync(temporary, folder);

  const zipName = `gorbel-qex-web-${version}.zip`;
  const entries = [...served].sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0))
                      .map(([name, data]) => ({name: `${kFolder}/${name}`, data}));
  const epoch = Number(process.env.SOURCE_DATE_EPOCH);
  WriteReplacing(join(outDir, zipName), Zip(entries, epoch > 0 ? new Date(epoch * 1000) : new Date()));

  WriteReplacing(join(outDir, kSingleFile), single);

  return {folder, zip: join(outDir, zipName), single: join(outDir, kSingleFile), files};
}

const isMain = process.argv[1] && new URL(import.meta.url).pathname === process.argv[1];
if (isMain) {
  const [buildDir, outDir, version] = process.argv.slice(2);
  if (!buildDir || !outDir || !version) {
    console.error('usage: node dist.mjs BUILD_DIR OUT_DIR VERSION');
    process.exit(2);
  }
  try {
    const made = MakeBundle(buildDir, outDir, version);
    console.log(`${made.folder}/\n${made.zip}\n${made.single}`);
  } catch (err) {
    console.error(`web dist: ${err.message}`);
    process.exit(1);
  }
}
