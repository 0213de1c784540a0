// The browser build in headless Chromium, played as a phone's player would: a new player's
// first start reaches the tutorial, touches drag and merge blocks, the page goes to the
// background (the save is flushed), a reload resumes the round behind the waiting panel, and
// the start screen and the calendar open. Any console error fails the run.
// Usage: node tests/web/webtest.mjs BUILD_DIR   (screenshots go to BUILD_DIR/shots)
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { PHONE, launchChromium } from '../../tools/web/chromium.mjs';
import { serve } from '../../tools/web/serve.mjs';

const buildDir = process.argv[2] ?? 'build-web';
const shots = join(buildDir, 'shots');
mkdirSync(shots, { recursive: true });

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

let failed = 0;
const problems = [];  // console errors and page errors, from every page
function check(name, ok, detail = '') {
  if (!ok) failed++;
  console.log(`${ok ? 'PASS' : 'FAIL'} ${name}${detail ? ` (${detail})` : ''}`);
  return ok;
}

async function inspect(page, what) {
  const text = await page.evaluate((w) => Module.ccall('quorbit_web_inspect', 'string', ['string'], [w]), what);
  return JSON.parse(text);
}

// Generous limits: on a small machine the page renders in software at a few frames a second, and
// the game's clock advances at most 0.1 s a frame, so its few seconds of loading take longer.
async function waitFor(what, fn, ms = 45000) {
  const end = Date.now() + ms;
  let last;
  while (Date.now() < end) {
    last = await fn().catch((e) => ({ error: String(e) }));
    if (last && last.ok) return last;
    if (/Aborted|Target closed/.test(last?.error ?? '')) break;  // the game or the page is gone
    await sleep(50);
  }
  throw new Error(`timed out waiting for ${what}; last seen: ${JSON.stringify(last)?.slice(0, 400)}`);
}

// World units (origin at the view's centre, y up) to CSS pixels of the letterboxed canvas.
async function toCss(page, x, y) {
  const { view } = await inspect(page, 'scene');
  const { w, h } = await page.evaluate(() => ({ w: window.innerWidth, h: window.innerHeight }));
  const s = Math.min(w / view[0], h / view[1]);
  return { x: (w - view[0] * s) / 2 + (x + view[0] / 2) * s, y: (h - view[1] * s) / 2 + (view[1] / 2 - y) * s };
}

// One finger along a path of world points.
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

const scene = (page, want) => waitFor(`scene ${JSON.stringify(want)}`, async () => {
  const s = await inspect(page, 'scene');
  const ok = s.state === want.state && !s.changing && (want.panel ? s.panels.includes(want.panel) : true) &&
    (want.without ? !s.panels.includes(want.without) : true);
  return { ok, ...s };
}, want.ms ?? 90000);

const cells = async (page) => (await inspect(page, 'board')).cells.map((c) => (c ? c.n : 0));

// Every block at rest for a few polls in a row: the last move's falls and merges are over.
async function settle(page) {
  let quiet = 0;
  await waitFor('the board at rest', async () => {
    const b = await inspect(page, 'board');
    quiet = b.cells.every((c) => !c || c.status === 'IDLE') ? quiet + 1 : 0;
    return { ok: quiet >= 4, quiet };
  });
}

async function openPage(browser, url) {
  const page = await browser.newPage();
  await page.emulate({ viewport: PHONE, userAgent: await browser.userAgent() });
  page.on('console', (m) => {
    if (m.type() === 'error' && !problems.includes(`console: ${m.text()}`)) problems.push(`console: ${m.text()}`);
    if (process.env.QUORBIT_WEB_VERBOSE) console.log(`  [page] ${m.text()}`);
  });
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  page.on('response', (r) => { if (r.status() >= 400) problems.push(`HTTP ${r.status()} for ${r.url()}`); });
  await page.goto(url, { waitUntil: 'load' });
  return page;
}

const firstFrame = (page) => waitFor('the first frame', async () => {
  const ms = await page.evaluate(() => Module.firstFrameMs ?? null);
  return { ok: ms !== null, ms };
});

// The tutorial's moves, as its hints show them (world points along each drag).
const TUTORIAL = [
  [[-450, -740], [-450, -650], [-450, -560], [-360, -560], [-270, -560], [-180, -560], [-90, -560], [-90, -650], [-90, -740]],
  [[450, -560], [360, -560], [270, -560], [180, -560], [90, -560], [90, -650], [90, -740]],
  [[450, -740], [450, -650], [450, -560], [360, -560], [270, -560], [180, -560], [90, -560], [0, -560], [-90, -560], [-90, -650], [-90, -740]],
  [[-90, -740], [0, -740], [90, -740]],
  [[-270, -740], [-180, -740], [-90, -740], [0, -740], [90, -740]],
  [[90, -740], [180, -740], [270, -740]],
];

const profile = mkdtempSync(join(tmpdir(), 'quorbit-chromium-'));
const { server, url } = await serve(buildDir, 0);
const browser = await launchChromium(profile);

try {
  // A new player: no saved game in this profile.
  let page = await openPage(browser, url);
  const first = await firstFrame(page);
  console.log(`first frame ${first.ms.toFixed(0)} ms after navigation`);
  const pageKb = await page.evaluate(() => performance.getEntriesByType('resource').concat(performance.getEntriesByType('navigation'))
    .reduce((n, e) => n + (e.transferSize || 0), 0) / 1024);
  console.log(`page transfer ${pageKb.toFixed(0)} KiB (gzip)`);

  await scene(page, { state: 'MergeGameSceneState', panel: 'pnl_GameGuide' });
  let board = await cells(page);
  check('a new player starts in the tutorial', board[0] === 2 && board[2] === 2, `row: ${board.slice(0, 6)}`);
  await page.screenshot({ path: join(shots, 'tutorial.png') });

  // The first drag: the 2 over the 5 onto the other 2.
  await drag(page, TUTORIAL[0]);
  board = (await waitFor('the merge', async () => {
    const b = await cells(page);
    return { ok: b[2] === 3 && b[0] === 0, b };
  })).b;
  check('a drag merges two 2s into a 3', board[2] === 3 && board[0] === 0, `row: ${board.slice(0, 6)}`);

  // The rest of the tutorial; each hint shows once the board has settled.
  for (const path of TUTORIAL.slice(1)) {
    await settle(page);
    await sleep(800);
    await drag(page, path);
  }
  await tap(page, 'btn_NewGameStartAfterGuide');
  await scene(page, { state: 'MergeGameSceneState', without: 'pnl_GameGuide' });
  await sleep(2500);
  const audio = await page.evaluate(() => Module.SDL2?.audioContext?.state ?? 'none');
  check('sound is running (the test browser needs no gesture)', audio === 'running', audio);
  await page.screenshot({ path: join(shots, 'board.png') });

  // The player switches to another tab: the round pauses and its save reaches browser storage.
  const flushedBefore = await page.evaluate(() => Module.savesFlushed ?? 0);
  const other = await browser.newPage();
  await other.bringToFront();
  const hidden = await waitFor('the save after hiding', async () => {
    const n = await page.evaluate(() => Module.savesFlushed ?? 0);
    const state = await page.evaluate(() => document.visibilityState);
    return { ok: state === 'hidden' && n > flushedBefore, state, flushed: n };
  });
  check('hiding the page saves the round to browser storage', true, `saves flushed ${hidden.flushed}`);
  const stored = await cells(page);
  await other.close();

  // Back, and a reload: the stored round opens behind the waiting panel.
  await page.bringToFront();
  await page.reload({ waitUntil: 'load' });
  await firstFrame(page);
  await scene(page, { state: 'MergeGameSceneState', panel: 'pnl_GameWaiting' });
  const resumed = await cells(page);
  check('a reload resumes the stored round behind the waiting panel',
    JSON.stringify(resumed) === JSON.stringify(stored), `${resumed.filter(Boolean).length} blocks`);
  await page.screenshot({ path: join(shots, 'resumed.png') });

  // Home to the start screen, then the calendar. A new player's challenge guide may have
  // opened over the waiting panel: closed first, as a player would.
  if ((await inspect(page, 'scene')).panels.includes('DailyChallengeGuidePanel')) {
    await tap(page, 'btn_ClickCloseBtn');
    await scene(page, { state: 'MergeGameSceneState', without: 'DailyChallengeGuidePanel' });
  }
  await tap(page, 'btn_GameWaitingContinue');
  await scene(page, { state: 'MergeGameSceneState', without: 'pnl_GameWaiting' });
  await tap(page, 'btn_ShowGamePausedPanel');
  await scene(page, { state: 'MergeGameSceneState', panel: 'pnl_GamePause' });
  await tap(page, 'btn_ClickBackToStartScene');
  const start = await scene(page, { state: 'StartSceneState' });
  await sleep(600);
  await page.screenshot({ path: join(shots, 'start.png') });
  check('home leads to the start screen', true, `panels: ${start.panels}`);
  // Once its entrance is over an unchanged screen is not drawn again, though the game runs on.
  await sleep(1500);
  const before = await inspect(page, 'frames');
  await sleep(2000);
  const after = await inspect(page, 'frames');
  check('an unchanged start screen is not drawn again', after.ticked - before.ticked >= 30 && after.rendered === before.rendered,
    `${after.ticked - before.ticked} frames run, ${after.rendered - before.rendered} drawn in 2 s`);
  await tap(page, 'btn_OpenDailyChallenge');
  await sleep(2000);
  const cal = await inspect(page, 'scene');
  await page.screenshot({ path: join(shots, 'calendar.png') });
  check('the calendar opens', JSON.stringify(cal.panels).includes('DailyChallenge'), `panels: ${cal.panels}`);

  // Damaged browser storage: a copy that is no database, in a profile of its own. The game
  // keeps it aside and starts as for a new player.
  const ctx = await browser.createBrowserContext();
  const fresh = await ctx.newPage();
  await fresh.evaluateOnNewDocument(() => {
    if (!sessionStorage.getItem('seeded')) {
      sessionStorage.setItem('seeded', '1');
      localStorage.setItem('quorbit:/quorbit/save.db', btoa('this is not a database '.repeat(60)));
    }
  });
  const warnings = [];
  fresh.on('console', (m) => { if (m.type() === 'warn' || m.type() === 'warning') warnings.push(m.text()); });
  fresh.on('console', (m) => { if (m.type() === 'error') problems.push(`console: ${m.text()}`); });
  await fresh.emulate({ viewport: PHONE, userAgent: await browser.userAgent() });
  await fresh.goto(url, { waitUntil: 'load' });
  await scene(fresh, { state: 'MergeGameSceneState', panel: 'pnl_GameGuide' });
  const kept = await fresh.evaluate(() => localStorage.getItem('quorbit:/quorbit/save.db.unreadable') !== null);
  check('a damaged stored game is kept aside and a new one starts',
    kept && warnings.some((w) => w.includes('save.db.unreadable')), warnings.join(' | ').slice(0, 200));
  await ctx.close();

  check('no console errors', problems.length === 0, problems.join(' | '));
} catch (e) {
  check('the run completed', false, e.message);
  if (problems.length) console.log(`console: ${problems.join(' | ')}`);
} finally {
  await browser.close();
  server.close();
  rmSync(profile, { recursive: true, force: true });
}
console.log(failed ? `${failed} check(s) failed` : 'all checks passed');
console.log(`screenshots in ${shots}`);
process.exit(failed ? 1 : 0);
