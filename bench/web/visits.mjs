// A player's first and repeat visits, in the system's headless Chromium at a phone's viewport:
// what a first visit costs on the wire with a gzip-only host and with Brotli, and the time from
// navigation to the first frame on a first visit (empty profile) and a repeat visit (the worker's
// copy), on localhost and with the network throttled to slow 4G (1.6 Mbit/s, 150 ms).
// Usage: node bench/web/visits.mjs BUILD_DIR   (RUNS sets the runs per figure, default 5)
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { PHONE, launchChromium } from '../../tools/web/chromium.mjs';
import { serve } from '../../tools/web/serve.mjs';

const dir = process.argv[2] ?? 'build-web';
const RUNS = Number(process.env.RUNS ?? 5);
const SLOW_4G = { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8 };
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (a) => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)];
const kib = (n) => `${(n / 1024).toFixed(0)} KiB`;

const profile = mkdtempSync(join(tmpdir(), 'quorbit-visits-'));
const browser = await launchChromium(profile);

async function visit(ctx, url, network) {
  const page = await ctx.newPage();
  await page.emulate({ viewport: PHONE, userAgent: await browser.userAgent() });
  const cdp = await page.createCDPSession();
  if (network) {
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', network);
  }
  await page.goto(url, { waitUntil: 'load', timeout: 120000 });
  await page.waitForFunction(() => Module.firstFrameMs !== undefined, { timeout: 120000, polling: 20 });
  const ms = await page.evaluate(() => Module.firstFrameMs);
  // The worker in control and its copy complete: the first visit's downloads are over.
  await page.waitForFunction(() => !!navigator.serviceWorker.controller, { timeout: 120000 });
  await sleep(500);
  const seen = await page.evaluate(() => performance.getEntriesByType('navigation')
    .concat(performance.getEntriesByType('resource')).reduce((n, e) => n + (e.transferSize || 0), 0));
  await page.close();
  return { ms, seen };
}

try {
  for (const [label, encodings] of [['gzip', ['gzip']], ['Brotli', ['br', 'gzip']]]) {
    const host = await serve(dir, 0, '127.0.0.1', { encodings });
    const ctx = await browser.createBrowserContext();
    const before = host.sent.bytes;
    const { seen } = await visit(ctx, host.url, null);
    await sleep(1000);
    const sent = host.sent.bytes - before;
    console.log(`first visit on the wire (${label} host): ${kib(sent)} = ${(sent / 1e6).toFixed(3)} MB sent by the host ` +
      `(the page, the worker's copy, icons); the page's own count ${kib(seen)}`);
    await ctx.close();
    host.server.close();
  }

  const host = await serve(dir, 0);
  for (const [label, network, runs] of [['localhost', null, RUNS], ['slow 4G', SLOW_4G, Math.min(RUNS, 3)]]) {
    const firsts = [], repeats = [];
    for (let i = 0; i < runs; i++) {
      const ctx = await browser.createBrowserContext();  // no cache, no storage, no worker
      firsts.push((await visit(ctx, host.url, network)).ms);
      for (let j = 0; j < 2; j++) repeats.push((await visit(ctx, host.url, network)).ms);
      await ctx.close();
    }
    const line = (a) => `median ${median(a).toFixed(0)} ms (min ${Math.min(...a).toFixed(0)}, max ${Math.max(...a).toFixed(0)})`;
    console.log(`first frame, ${label}: first visit ${line(firsts)}; repeat visit ${line(repeats)} ` +
      `[${firsts.length} first, ${repeats.length} repeat visits]`);
  }
  host.server.close();
} finally {
  await browser.close();
  rmSync(profile, { recursive: true, force: true });
}
