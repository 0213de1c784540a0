// After the page is linked: makes it an installable app that starts offline. Writes the app's
// manifest, names the game's files by their content in the page (quorbit.js?v=HASH, and the
// .wasm and .data through Module.locateFile), writes the service worker with the list of this
// build's files and their hashes, and the Brotli and gzip copies a host sends.
// Usage: node platform/web/pwa.mjs BUILD_DIR   (the icons are in BUILD_DIR/icons, from pack-assets.sh)
import { createHash } from 'node:crypto';
import { existsSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { brotliCompress, constants, gzip } from 'node:zlib';

const dir = process.argv[2];
if (!dir) {
  console.error('usage: pwa.mjs BUILD_DIR');
  process.exit(2);
}
const here = dirname(fileURLToPath(import.meta.url));
const sha = (body) => createHash('sha256').update(body).digest('hex');
const read = (name) => readFileSync(join(dir, name));

// The game's art: the night-blue of the background (top for the bars, bottom for the splash).
const manifest = {
  name: 'Quorbit',
  short_name: 'Quorbit',
  description: 'Drag, merge, reach 20: a one-finger puzzle of numbered blocks.',
  id: './quorbit.html',
  start_url: './quorbit.html',
  scope: './',
  display: 'standalone',
  orientation: 'portrait',
  theme_color: '#2a3a8c',
  background_color: '#1c1b4a',
  icons: [
    { src: 'icons/icon_192.png', sizes: '192x192', type: 'image/png', purpose: 'any' },
    { src: 'icons/icon_512.png', sizes: '512x512', type: 'image/png', purpose: 'any' },
    { src: 'icons/icon_maskable_512.png', sizes: '512x512', type: 'image/png', purpose: 'maskable' },
  ],
};
for (const icon of manifest.icons) {
  if (!existsSync(join(dir, icon.src))) {
    console.error(`pwa: ${icon.src} is missing in ${dir}`);
    process.exit(1);
  }
}
writeFileSync(join(dir, 'quorbit.webmanifest'), `${JSON.stringify(manifest, null, 2)}\n`);

// Content names: a page of one build asks only for that build's files, so two builds never mix.
const named = {};
for (const f of ['quorbit.js', 'quorbit.wasm', 'quorbit.data']) named[f] = `${f}?v=${sha(read(f)).slice(0, 16)}`;

// The page: its one placeholder for the build, and its script tag (both rewritten on every run).
let html = read('quorbit.html').toString();
const slot = /var QUORBIT_BUILD = [^;\n]*;/;
if (!slot.test(html)) {
  console.error('pwa: the page has no "var QUORBIT_BUILD = ...;" line');
  process.exit(1);
}
const script = /<script async type="text\/javascript" src="quorbit\.js(\?v=[0-9a-f]+)?"><\/script>/;
if (!script.test(html)) {
  console.error('pwa: the page has no script tag for quorbit.js');
  process.exit(1);
}
// Precached with the page: the files above, the manifest, and every icon the page and the
// manifest name (the browser looks at them at each start, offline too).
const extra = ['quorbit.webmanifest', 'icons/icon_16.png', 'icons/icon_32.png', 'icons/icon_180.png',
  ...manifest.icons.map((i) => i.src)];
const partsHash = sha(JSON.stringify([named, extra.map((f) => sha(read(f)))])).slice(0, 12);
html = html.replace(slot, `var QUORBIT_BUILD = ${JSON.stringify({ version: partsHash, files: named })};`)
  .replace(script, `<script async type="text/javascript" src="${named['quorbit.js']}"></script>`);
writeFileSync(join(dir, 'quorbit.html'), html);

// The worker: every precached address with the hash of its content, checked as it is stored.
const files = [{ url: 'quorbit.html', sha: sha(Buffer.from(html)) }];
for (const [f, url] of Object.entries(named)) files.push({ url, sha: sha(read(f)) });
for (const f of extra) files.push({ url: f, sha: sha(read(f)) });
const version = sha(JSON.stringify(files)).slice(0, 12);
const template = readFileSync(join(here, 'sw.js'), 'utf8');
if (!template.includes('/*BUILD*/null')) {
  console.error('pwa: sw.js has no /*BUILD*/null slot');
  process.exit(1);
}
writeFileSync(join(dir, 'sw.js'), template.replace('/*BUILD*/null', JSON.stringify({ version, files })));

// What a host sends compressed; a copy no older than its file is kept (the data and the wasm
// take seconds at the best settings).
const compress = ['quorbit.html', 'quorbit.js', 'quorbit.wasm', 'quorbit.data', 'sw.js', 'quorbit.webmanifest'];
const br = promisify(brotliCompress), gz = promisify(gzip);
await Promise.all(compress.flatMap((f) => {
  const path = join(dir, f);
  const st = statSync(path);
  const fresh = (ext) => existsSync(`${path}.${ext}`) && statSync(`${path}.${ext}`).mtimeMs >= st.mtimeMs;
  const body = readFileSync(path);
  const jobs = [];
  if (!fresh('br')) {
    jobs.push(br(body, {
      params: {
        [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_LGWIN]: 24,
        [constants.BROTLI_PARAM_SIZE_HINT]: body.length,
      },
    }).then((out) => writeFileSync(`${path}.br`, out)));
  }
  if (!fresh('gz')) jobs.push(gz(body, { level: 9 }).then((out) => writeFileSync(`${path}.gz`, out)));
  return jobs;
}));
console.log(`pwa: build ${version} (${files.length} files precached)`);
