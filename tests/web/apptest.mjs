// The browser build as a phone's player keeps it, in headless Chromium at a phone's viewport:
// installable (manifest, icons, a worker that controls the page), a start with the host gone,
// a repeat start that downloads almost nothing, a new build taken at the next start (and a
// half-published one refused), the back button inside the game, the landscape hint.
// Usage: node tests/web/apptest.mjs BUILD_DIR   (screenshots go to BUILD_DIR/shots)
import { appendFileSync, cpSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { execFileSync, spawn } from 'node:child_process';
import http from 'node:http';
import zlib from 'node:zlib';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { PHONE, launchChromium } from '../../tools/web/chromium.mjs';
import { lanAddresses, serve } from '../../tools/web/serve.mjs';

const buildDir = process.argv[2] ?? 'build-web';
const shots = join(buildDir, 'shots');
mkdirSync(shots, { recursive: true });
const repo = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

let failed = 0;
const problems = [];
function check(name, ok, detail = '') {
  if (!ok) failed++;
  console.log(`${ok ? 'PASS' : 'FAIL'} ${name}${detail ? ` (${detail})` : ''}`);
  return ok;
}

async function waitFor(what, fn, ms = 45000) {
  const end = Date.now() + ms;
  let last;
  while (Date.now() < end) {
    last = await fn().catch((e) => ({ error: String(e) }));
    if (last && last.ok) return last;
    await sleep(100);
  }
  throw new Error(`timed out waiting for ${what}; last seen: ${JSON.stringify(last)?.slice(0, 300)}`);
}

const inspect = async (page, what) =>
  JSON.parse(await page.evaluate((w) => Module.ccall('quorbit_web_inspect', 'string', ['string'], [w]), what));

const scene = (page, want, ms = 90000) => waitFor(`scene ${JSON.stringify(want)}`, async () => {
  const s = await inspect(page, 'scene');
  const ok = s.state === want.state && !s.changing && (want.panel ? s.panels.includes(want.panel) : true) &&
    (want.without ? !s.panels.includes(want.without) : true);
  return { ok, ...s };
}, ms);

async function toCss(page, x, y) {
  const { view } = await inspect(page, 'scene');
  const { w, h } = await page.evaluate(() => ({ w: window.innerWidth, h: window.innerHeight }));
  const s = Math.min(w / view[0], h / view[1]);
  return { x: (w - view[0] * s) / 2 + (x + view[0] / 2) * s, y: (h - view[1] * s) / 2 + (view[1] / 2 - y) * s };
}

async function drag(page, points) {
  const css = [];
  for (const [x, y] of points) css.push(await toCss(page, x, y));
  await page.touchscreen.touchStart(css[0].x, css[0].y);
  for (const p of css.slice(1)) {
    await sleep(30);
    await page.touchscreen.touchMove(p.x, p.y);
  }
  await sleep(30);
  await page.touchscreen.touchEnd();
}

async function tap(page, name) {
  const at = await waitFor(`${name} on screen`, async () => {
    const r = await inspect(page, `find ${name}`);
    return r.error ? r : { ok: true, ...r };
  });
  const p = await toCss(page, at.x, at.y);
  await page.touchscreen.tap(p.x, p.y);
}

const cells = async (page) => (await inspect(page, 'board')).cells.map((c) => (c ? c.n : 0));

async function settle(page) {
  let quiet = 0;
  await waitFor('the board at rest', async () => {
    const b = await inspect(page, 'board');
    quiet = b.cells.every((c) => !c || c.status === 'IDLE') ? quiet + 1 : 0;
    return { ok: quiet >= 4, quiet };
  });
}

// The tutorial's moves, as its hints show them (world points along each drag).
const TUTORIAL = [
  [[-450, -740], [-450, -650], [-450, -560], [-360, -560], [-270, -560], [-180, -560], [-90, -560], [-90, -650], [-90, -740]],
  [[450, -560], [360, -560], [270, -560], [180, -560], [90, -560], [90, -650], [90, -740]],
  [[450, -740], [450, -650], [450, -560], [360, -560], [270, -560], [180, -560], [90, -560], [0, -560], [-90, -560], [-90, -650], [-90, -740]],
  [[-90, -740], [0, -740], [90, -740]],
  [[-270, -740], [-180, -740], [-90, -740], [0, -740], [90, -740]],
  [[90, -740], [180, -740], [270, -740]],
];

// The site: a copy of the build, so that the test can publish a newer build into it.
const site = mkdtempSync(join(tmpdir(), 'quorbit-site-'));
for (const f of readdirSync(buildDir)) {
  if (/^(quorbit\.(html|js|wasm|data|webmanifest)|sw\.js)(\.(br|gz))?$/.test(f) || f === 'icons') {
    cpSync(join(buildDir, f), join(site, f), { recursive: true, preserveTimestamps: true });
  }
}
const publish = () => execFileSync(process.execPath, [join(repo, 'platform/web/pwa.mjs'), site], { encoding: 'utf8' });

let host = await serve(site, 0);
const port = host.port;
const url = host.url;
// The host going away and coming back at the same address (the worker belongs to the address).
async function stopHost() {
  host.server.closeAllConnections();
  await new Promise((r) => host.server.close(r));
}
async function startHost() { host = await serve(site, port); }

// What the worker and the page say besides errors, shown when a check about builds fails.
const notes = [];
const profiles = [];
async function launch() {
  profiles.push(mkdtempSync(join(tmpdir(), 'quorbit-chromium-')));
  const b = await launchChromium(profiles.at(-1));
  b.on('targetcreated', async (t) => {
    if (t.type() !== 'service_worker') return;
    const worker = await t.worker().catch(() => null);
    worker?.on('console', (m) => notes.push(`[worker] ${m.text()}`));
  });
  return b;
}
let browser = await launch();

async function openPage(address = url) {
  const page = await browser.newPage();
  await page.emulate({ viewport: PHONE, userAgent: await browser.userAgent() });
  // Counts the page's requests to keep its storage.
  await page.evaluateOnNewDocument(() => {
    if (!navigator.storage) return;
    const real = navigator.storage.persist.bind(navigator.storage);
    Object.defineProperty(navigator.storage, 'persist', {
      value: () => {
        localStorage.setItem('test:persistence', String(Number(localStorage.getItem('test:persistence') ?? 0) + 1));
        return real();
      },
    });
  });
  page.on('console', (m) => {
    if (m.type() === 'error') problems.push(`console: ${m.text()} ${m.location()?.url ?? ''}`);
    if (process.env.QUORBIT_WEB_VERBOSE) console.log(`  [page] ${m.text()}`);
  });
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  page.on('console', (m) => { if (m.type() === 'warn' || m.type() === 'warning') notes.push(`[page] ${m.text()}`); });
  if (address) await page.goto(address, { waitUntil: 'load' });
  return page;
}

const firstFrame = (page) => waitFor('the first frame', async () => {
  const ms = await page.evaluate(() => Module.firstFrameMs ?? null);
  return { ok: ms !== null, ms };
});
const controlled = (page) => waitFor('the worker in control', async () => {
  const c = await page.evaluate(() => !!navigator.serviceWorker.controller);
  return { ok: c };
});
const browserBytes = (page) => page.evaluate(() => performance.getEntriesByType('navigation')
  .concat(performance.getEntriesByType('resource')).reduce((n, e) => n + (e.transferSize || 0), 0));
const build = (page) => page.evaluate(() => ({ version: QUORBIT_BUILD.version, mark: Module.testBuild ?? 'A' }));
const cacheNames = (page) => page.evaluate(() => caches.keys());

// One request to the host as a browser would make it: { status, headers, body (as sent) }.
function get(path, headers = {}) {
  return new Promise((ok, fail) => {
    http.get(new URL(path, url), { headers }, (res) => {
      const parts = [];
      res.on('data', (d) => parts.push(d));
      res.on('end', () => ok({ status: res.statusCode, headers: res.headers, body: Buffer.concat(parts) }));
    }).on('error', fail);
  });
}

try {
  // The host: each file in the encoding the browser takes, its content intact, a 304 for a copy the
  // browser has, a content-named address cached for good.
  {
    const wasm = readFileSync(join(site, 'quorbit.wasm'));
    const named = JSON.parse(readFileSync(join(site, 'quorbit.html'), 'utf8').match(/var QUORBIT_BUILD = (.*);/)[1]);
    const rows = [
      ['gzip, deflate, br', 'br', (b) => zlib.brotliDecompressSync(b)],
      ['gzip, deflate', 'gzip', (b) => zlib.gunzipSync(b)],
      ['identity', undefined, (b) => b],
    ];
    for (const [accept, want, decode] of rows) {
      const r = await get(named.files['quorbit.wasm'], { 'Accept-Encoding': accept });
      check(`the host sends the wasm as ${want ?? 'it is'} to "${accept}"`, r.status === 200 &&
        r.headers['content-encoding'] === want && decode(r.body).equals(wasm) &&
        /immutable/.test(r.headers['cache-control']), `${r.status} ${r.headers['content-encoding']} ${r.body.length} B`);
    }
    const page = await get('quorbit.html', { 'Accept-Encoding': 'br' });
    const again = await get('quorbit.html', { 'Accept-Encoding': 'br', 'If-None-Match': page.headers.etag });
    check('the page has an ETag and a repeat request is a 304', !!page.headers.etag && again.status === 304 &&
      again.body.length === 0 && page.headers['cache-control'] === 'no-cache', `${again.status}`);
  }

  // Open to the network on request: it listens on every address and prints where to open it.
  {
    const child = spawn(process.execPath, [join(repo, 'tools/web/serve.mjs'), site, '0', '0.0.0.0']);
    let out = '';
    child.stdout.on('data', (d) => { out += d; });
    await waitFor('the served addresses', async () => ({ ok: out.includes('Ctrl+C'), out }), 10000).catch(() => null);
    child.kill();
    const port0 = out.match(/127\.0\.0\.1:(\d+)/)?.[1];
    const lan = lanAddresses();
    check('HOST=0.0.0.0 prints the machine\'s network addresses', !!port0 &&
      lan.every((a) => out.includes(`http://${a}:${port0}/quorbit.html`)), out.trim().replace(/\n/g, ' | '));
    const local = await serve(site, 0, '0.0.0.0');
    const reached = await new Promise((ok) => http.get(`http://127.0.0.1:${local.port}/quorbit.html`, (r) => ok(r.statusCode))
      .on('error', (e) => ok(e.message)));
    local.server.close();
    const fallback = await serve(site, 0);
    check('the default host is this machine only', fallback.server.address().address === '127.0.0.1' && reached === 200,
      `${fallback.server.address().address}, 0.0.0.0 answered ${reached}`);
    fallback.server.close();
  }

  // First visit.
  let page = await openPage();
  await firstFrame(page);
  await controlled(page);
  const client = await page.createCDPSession();
  const manifest = await client.send('Page.getAppManifest');
  const data = JSON.parse(manifest.data || '{}');
  check('the manifest has no errors and names the app', manifest.errors.length === 0 && data.name === 'Quorbit' &&
    data.display === 'standalone' && data.orientation === 'portrait' && !!data.theme_color && !!data.start_url &&
    data.icons.some((i) => i.purpose === 'maskable'), JSON.stringify(manifest.errors));
  const installable = await client.send('Page.getInstallabilityErrors');
  check('Chromium finds the page installable', installable.installabilityErrors.length === 0,
    JSON.stringify(installable.installabilityErrors));
  const icons = await page.evaluate(async () => {
    const m = await (await fetch(document.querySelector('link[rel=manifest]').href)).json();
    const links = [...document.querySelectorAll('link[rel~=icon], link[rel=apple-touch-icon]')];
    const load = (src, size) => new Promise((ok) => {
      const img = new Image();
      img.onload = () => ok(img.naturalWidth === size ? '' : `${src} is ${img.naturalWidth} px`);
      img.onerror = () => ok(`${src} did not load`);
      img.src = src;
    });
    const all = m.icons.map((i) => [new URL(i.src, document.baseURI).href, Number(i.sizes.split('x')[0])])
      .concat(links.map((l) => [l.href, Number(l.sizes.value.split('x')[0])]));
    return (await Promise.all(all.map(([src, size]) => load(src, size)))).filter(Boolean).concat(`${all.length}`);
  });
  check('every icon loads at its size (manifest, favicons, home screen)', icons.length === 1 && Number(icons[0]) >= 6,
    icons.join(', '));
  const described = await page.evaluate(() => document.querySelector('meta[name=description]')?.content ?? '');
  check('the page describes itself', described.length > 20, described);
  const first = await build(page);
  await page.close();

  // The host is gone and the browser offline: the game starts, and the tutorial's first move merges.
  await stopHost();
  page = await openPage(null);
  await page.setOfflineMode(true);
  await page.goto(url, { waitUntil: 'load' });
  await firstFrame(page);
  await scene(page, { state: 'MergeGameSceneState', panel: 'pnl_GameGuide' });
  await drag(page, TUTORIAL[0]);
  const merged = await waitFor('the merge', async () => {
    const b = await cells(page);
    return { ok: b[2] === 3 && b[0] === 0, b };
  }).catch(() => null);
  check('offline, a start plays a round (the tutorial\'s first merge)', !!merged, merged ? '' : 'no merge');
  await page.screenshot({ path: join(shots, 'offline.png') });
  await page.setOfflineMode(false);
  await page.close();

  // Online again: a repeat start is the worker's copy; the host sends the page's check and no more.
  await startHost();
  page = await openPage(null);
  const before = host.sent.bytes;
  await page.goto(url, { waitUntil: 'load' });
  const repeat = await firstFrame(page);
  await sleep(1500);  // the worker's look for a newer build
  const seen = await browserBytes(page);
  const sent = host.sent.bytes - before;
  check('a repeat visit transfers under 20 KB', seen < 20480 && sent < 20480,
    `browser's count ${(seen / 1024).toFixed(1)} KiB, host sent ${(sent / 1024).toFixed(1)} KiB, first frame ${repeat.ms.toFixed(0)} ms`);
  const asked = await page.evaluate(() => localStorage.getItem('test:persistence'));
  check('the storage is asked to persist once, over three starts', asked === '1', `asked ${asked} time(s)`);

  // Through the tutorial into a round (from its start when the offline move was not kept), then
  // the back button.
  await scene(page, { state: 'MergeGameSceneState', panel: 'pnl_GameGuide' });
  const fresh = (await cells(page))[0] === 2;
  const moves = fresh ? TUTORIAL : TUTORIAL.slice(1);
  for (const [i, path] of moves.entries()) {
    if (i > 0 || !fresh) {  // each hint shows once the board has settled
      await settle(page);
      await sleep(800);
    }
    await drag(page, path);
  }
  await tap(page, 'btn_NewGameStartAfterGuide');
  await scene(page, { state: 'MergeGameSceneState', without: 'pnl_GameGuide' });
  await sleep(1500);
  const back = async () => {
    await page.goBack({ timeout: 5000 }).catch(() => null);
    await sleep(600);
    return { url: page.url(), alive: await inspect(page, 'scene').then((s) => s.state).catch(() => 'gone') };
  };
  let b = await back();
  const paused = await scene(page, { state: 'MergeGameSceneState', panel: 'pnl_GamePause' }, 4000).catch(() => null);
  check('back during a round opens the pause panel', !!paused && b.url === url, `${b.url} ${b.alive}`);
  await page.screenshot({ path: join(shots, 'back-pause.png') });
  b = await back();
  const closed = paused ? await scene(page, { state: 'MergeGameSceneState', without: 'pnl_GamePause' }, 4000)
    .catch(() => null) : null;
  check('back on a panel closes it', !!closed && b.url === url, `${b.url} ${b.alive}`);
  const stays = [];
  for (let i = 0; i < 3; i++) stays.push(await back());
  check('back never leaves a running round', stays.every((s) => s.url === url && s.alive === 'MergeGameSceneState'),
    JSON.stringify(stays));

  // Sideways: the hint over the letterboxed game; upright again, it goes.
  await page.setViewport({ ...PHONE, width: PHONE.height, height: PHONE.width, isLandscape: true });
  await sleep(500);
  const sideways = await page.evaluate(() => getComputedStyle(document.getElementById('turn')).display);
  await page.screenshot({ path: join(shots, 'landscape.png') });
  await page.setViewport(PHONE);
  await sleep(300);
  const upright = await page.evaluate(() => getComputedStyle(document.getElementById('turn')).display);
  check('landscape shows the turn-your-phone hint, portrait does not', sideways !== 'none' && upright === 'none',
    `landscape ${sideways}, portrait ${upright}`);

  // Home to the start screen: there back leaves the game, as a phone app does.
  await tap(page, 'btn_ShowGamePausedPanel');
  await scene(page, { state: 'MergeGameSceneState', panel: 'pnl_GamePause' });
  await tap(page, 'btn_ClickBackToStartScene');
  let home = await scene(page, { state: 'StartSceneState' });
  // A new player's challenge guide opens over it first: closed with its button.
  if (home.panels.includes('DailyChallengeGuidePanel')) {
    await tap(page, 'btn_ClickCloseBtn');
    home = await scene(page, { state: 'StartSceneState', without: 'DailyChallengeGuidePanel' });
  }
  await sleep(800);
  const entry = await page.evaluate(() => JSON.stringify([history.length, history.state]));
  await page.goBack({ timeout: 5000 }).catch(() => null);
  await sleep(500);
  check('back on the start screen leaves', page.url() !== url, `${page.url()}, panels ${home.panels}, history ${entry}`);
  await page.close();

  // A new build on the host. The start that finds it still runs the old one; the next is the new.
  // In a browser of its own: Chromium's offline switch above stays on the worker, which then never
  // sees the host again.
  await browser.close();
  browser = await launch();
  page = await openPage();
  await firstFrame(page);
  await controlled(page);
  const namesA = await cacheNames(page);
  await page.close();
  appendFileSync(join(site, 'quorbit.js'), "\nModule['testBuild'] = 'B';\n");
  publish();
  host.sent.last.length = 0;
  page = await openPage();
  await firstFrame(page);
  const during = await build(page);
  // The worker of the new build is stored during a start; on a busy machine the browser may
  // leave it to a later start. Each start until then runs the old build, whole.
  const waits = [during];
  let newCache;
  for (;;) {
    newCache = await waitFor('the new build stored', async () => {
      const names = await cacheNames(page);
      const workers = await page.evaluate(async () => {
        const r = await navigator.serviceWorker.getRegistration();
        return r ? [r.installing?.state, r.waiting?.state, r.active?.state] : null;
      });
      return { ok: names.length === 1 && names[0] !== namesA[0], names, workers };
    }, 30000).catch((e) => ({ names: e.message }));
    if (newCache.ok || waits.length === 3) break;
    await page.close();
    page = await openPage();
    await firstFrame(page);
    waits.push(await build(page));
  }
  await page.close();
  page = await openPage();
  await firstFrame(page);
  await scene(page, { state: 'StartSceneState' }).catch(() => null);
  const after = await build(page);
  const namesB = await cacheNames(page);
  check('a new build runs from the next start, whole',
    waits.every((w) => w.mark === 'A' && w.version === first.version) &&
    after.mark === 'B' && after.version !== first.version && problems.length === 0,
    `starts ${waits.map((w) => `${w.mark}/${w.version}`).join(' ')}, next ${after.mark}/${after.version}, ` +
    `caches ${JSON.stringify(newCache.names)} workers ${JSON.stringify(newCache.workers)}` +
    ` ${notes.filter((n) => /quorbit|worker/.test(n)).join(' | ').slice(0, 600)}; host saw ${host.sent.last.join(', ')}`);
  await page.close();

  // A host caught half-way through publishing a third build (its worker, the old script): the
  // worker refuses to store it and the game keeps starting as the build it has.
  const good = readFileSync(join(site, 'quorbit.js'));
  appendFileSync(join(site, 'quorbit.js'), "\nModule['testBuild'] = 'C';\n");
  publish();
  rmSync(join(site, 'quorbit.js.br'));
  rmSync(join(site, 'quorbit.js.gz'));
  writeFileSync(join(site, 'quorbit.js'), good);
  page = await openPage();
  await firstFrame(page);
  await sleep(4000);  // the worker's install, refused
  const kept = await cacheNames(page);
  await page.close();
  page = await openPage();
  await firstFrame(page);
  const still = await build(page);
  check('a half-published build is not taken', still.mark === 'B' && still.version === after.version &&
    JSON.stringify(kept) === JSON.stringify(namesB), `runs ${still.mark}/${still.version}, caches ${kept}`);
  await page.close();

  check('no console errors', problems.length === 0, problems.join(' | '));
} catch (e) {
  check('the run completed', false, e.message);
  if (problems.length) console.log(`console: ${problems.join(' | ')}`);
} finally {
  await browser.close();
  host.server.close();
  for (const p of profiles) rmSync(p, { recursive: true, force: true });
  rmSync(site, { recursive: true, force: true });
}
console.log(failed ? `${failed} check(s) failed` : 'all checks passed');
process.exit(failed ? 1 : 0);
