// Browser build figures: the page's transfer size (gzip), the time from navigation to the first
// frame on screen (fresh profile each run), and a frame's time with a full board, in the
// system's headless Chromium at a phone's viewport. Usage: node bench/web/measure.mjs BUILD_DIR
import { readFileSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { PHONE, launchChromium } from '../../tools/web/chromium.mjs';
import { serve } from '../../tools/web/serve.mjs';

const dir = process.argv[2] ?? 'build-web';
const RUNS = Number(process.env.RUNS ?? 7);

let total = 0;
const sizes = [];
for (const f of ['quorbit.html', 'quorbit.js', 'quorbit.wasm', 'quorbit.data']) {
  const raw = readFileSync(join(dir, f));
  const gz = gzipSync(raw, { level: 9 }).length;
  total += gz;
  sizes.push(`${f} ${(raw.length / 1024).toFixed(0)} KiB -> ${(gz / 1024).toFixed(0)} KiB`);
}
console.log(`transfer (gzip -9): ${(total / 1024).toFixed(0)} KiB = ${(total / 1048576).toFixed(2)} MiB  [${sizes.join(', ')}]`);

const { server, url } = await serve(dir, 0);
const profile = mkdtempSync(join(tmpdir(), 'quorbit-bench-'));
const browser = await launchChromium(profile);
const median = (a) => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)];
try {
  const firsts = [];
  for (let i = 0; i < RUNS; i++) {
    const ctx = await browser.createBrowserContext();  // no cache, no storage: a first visit
    const page = await ctx.newPage();
    await page.emulate({ viewport: PHONE, userAgent: await browser.userAgent() });
    await page.goto(url, { waitUntil: 'load' });
    await page.waitForFunction(() => Module.firstFrameMs !== undefined, { timeout: 30000 });
    firsts.push(await page.evaluate(() => Module.firstFrameMs));
    await ctx.close();
  }
  console.log(`navigation -> first frame: median ${median(firsts).toFixed(0)} ms, min ${Math.min(...firsts).toFixed(0)}, ` +
    `max ${Math.max(...firsts).toFixed(0)} (${RUNS} fresh runs)`);

  const page = await browser.newPage();
  await page.emulate({ viewport: PHONE, userAgent: await browser.userAgent() });
  const stats = new Promise((resolve, reject) => {
    page.on('console', (m) => { if (m.text().startsWith('frame-stats ')) resolve(JSON.parse(m.text().slice(12))); });
    page.on('pageerror', (e) => reject(e));
    // unref: a pending timer would keep the process alive for the whole 300 s after the line came.
    setTimeout(() => reject(new Error('no frame-stats line within 300 s')), 300000).unref();
  });
  await page.goto(url.replace('quorbit.html', 'quorbit_measure.html'), { waitUntil: 'load' });
  const s = await stats;
  console.log(`frame with a full board (42 blocks): mean ${s.mean_ms.toFixed(2)} ms, median ${s.median_ms.toFixed(2)}, ` +
    `p95 ${s.p95_ms.toFixed(2)}, max ${s.max_ms.toFixed(2)} over ${s.frames} frames (${s.fps} frames a second)`);
  await page.screenshot({ path: join(dir, 'shots', 'full-board.png') });
} finally {
  await browser.close();
  server.close();
  rmSync(profile, { recursive: true, force: true });
}
