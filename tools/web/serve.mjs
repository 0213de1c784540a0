// Serves the browser build as a real host would: the build's precompressed Brotli or gzip copy
// (FILE.br, FILE.gz) when the browser takes it, else gzip made here; an ETag on every file, so a
// repeat request is a 304; addresses with ?v=HASH (the page's content-named files) cached for good.
// Usage: node tools/web/serve.mjs [DIR] [PORT] [HOST]   (PORT 0 = any free port; HOST 127.0.0.1,
// or 0.0.0.0 for the phones on the same network)
import { createServer } from 'node:http';
import { createHash } from 'node:crypto';
import { readFile, stat } from 'node:fs/promises';
import { networkInterfaces } from 'node:os';
import { gzipSync } from 'node:zlib';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png', '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
};
// Already compressed: sent as they are.
const STORED = new Set(['.png']);

const etagOf = (body) => `"${createHash('sha256').update(body).digest('base64url').slice(0, 22)}"`;

// The encodings the browser accepts, by name (q=0 refuses one).
function accepted(header) {
  const out = new Set();
  for (const part of (header ?? '').split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    const q = params.map((p) => p.trim()).find((p) => p.startsWith('q='));
    if (name && !(q && Number(q.slice(2)) === 0)) out.add(name);
  }
  return out;
}

// Starts the server; resolves to { server, url, port, host, sent }. `encodings` limits what is
// offered (['gzip'] measures a host without Brotli); `sent` counts the bytes of every body sent
// and keeps the last requests ("STATUS /path").
export async function serve(dir, port = 8080, host = '127.0.0.1', { encodings = ['br', 'gzip'] } = {}) {
  const root = resolve(dir);
  const cache = new Map();  // path + encoding -> { body, etag, mtime }
  const stats = { bytes: 0, requests: 0, last: [] };
  const note = (status, req) => {
    stats.requests++;
    stats.last.push(`${status} ${req.url}`);
    if (stats.last.length > 50) stats.last.shift();
  };

  // The file as sent in one encoding ('' = as it is). A precompressed copy counts only when it is
  // not older than its file (a stale copy would mix two builds).
  async function variant(file, st, encoding) {
    const key = `${file}\0${encoding}`;
    let entry = cache.get(key);
    if (entry && entry.mtime === st.mtimeMs) return entry;
    let body = null;
    if (encoding) {
      const pre = await stat(`${file}.${encoding}`).catch(() => null);
      if (pre && pre.isFile() && pre.mtimeMs >= st.mtimeMs) body = await readFile(`${file}.${encoding}`);
      else if (encoding === 'gz') body = gzipSync(await readFile(file), { level: 9 });
      else return null;
    } else {
      body = await readFile(file);
    }
    entry = { body, etag: etagOf(body), mtime: st.mtimeMs };
    cache.set(key, entry);
    return entry;
  }

  const server = createServer(async (req, res) => {
    try {
      if (req.method !== 'GET' && req.method !== 'HEAD') { res.writeHead(405).end(); return; }
      const address = new URL(req.url, 'http://x');
      let path = decodeURIComponent(address.pathname);
      if (path.endsWith('/')) path += 'quorbit.html';
      const file = normalize(join(root, path));
      // Nothing outside the build folder, whatever the address says.
      if (file !== root && !file.startsWith(root + sep)) { res.writeHead(403).end(); return; }
      const st = await stat(file).catch(() => null);
      if (!st || !st.isFile()) { res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n'); return; }
      const ext = extname(file);
      const take = accepted(req.headers['accept-encoding']);
      let encoding = '';
      let entry = null;
      if (!STORED.has(ext)) {
        for (const e of encodings) {
          if (!take.has(e)) continue;
          entry = await variant(file, st, e === 'gzip' ? 'gz' : e);
          if (entry) { encoding = e; break; }
        }
      }
      if (!entry) entry = await variant(file, st, '');
      // The worker's script goes whole at every start (a kilobyte), so the browser's update check
      // compares the script itself, never a validator of a copy it once fetched.
      const worker = path === '/sw.js';
      const headers = {
        'Content-Type': TYPES[ext] ?? 'application/octet-stream',
        // A named version never changes; everything else is asked for again (and mostly a 304).
        'Cache-Control': address.searchParams.has('v') ? 'public, max-age=31536000, immutable' : worker ? 'no-store' : 'no-cache',
        ...(worker ? {} : { ETag: entry.etag }),
        Vary: 'Accept-Encoding',
        ...(encoding ? { 'Content-Encoding': encoding } : {}),
      };
      const match = (req.headers['if-none-match'] ?? '').split(',').map((t) => t.trim().replace(/^W\//, ''));
      if (!worker && match.includes(entry.etag)) { note(304, req); res.writeHead(304, headers).end(); return; }
      note(200, req);
      res.writeHead(200, { ...headers, 'Content-Length': entry.body.length });
      if (req.method === 'HEAD') { res.end(); return; }
      stats.bytes += entry.body.length;
      res.end(entry.body);
    } catch (e) {
      res.writeHead(500, { 'Content-Type': 'text/plain' }).end('server error\n');
    }
  });
  await new Promise((ok, fail) => { server.once('error', fail); server.listen(port, host, ok); });
  const actual = server.address().port;
  const shown = host === '0.0.0.0' || host === '::' ? '127.0.0.1' : host;
  return { server, port: actual, host, sent: stats, url: `http://${shown}:${actual}/quorbit.html` };
}

// The machine's addresses another device on the network can reach (no loopback, no link-local).
export function lanAddresses() {
  const out = [];
  for (const list of Object.values(networkInterfaces())) {
    for (const a of list ?? []) {
      if (a.internal || (a.family === 'IPv6' && /^fe80:/i.test(a.address))) continue;
      out.push(a.family === 'IPv6' ? `[${a.address}]` : a.address);
    }
  }
  return out;
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const dir = process.argv[2] ?? 'build-web';
  const port = Number(process.argv[3] ?? process.env.PORT ?? 8080);
  const host = process.argv[4] || process.env.HOST || '127.0.0.1';
  const { url, port: actual } = await serve(dir, port, host).catch((e) => {
    console.error(`cannot serve on ${host}:${port}: ${e.message}`);
    process.exit(1);
  });
  if (host === '0.0.0.0' || host === '::') {
    const lan = lanAddresses();
    console.log(`Quorbit is at ${url} on this machine, and on the network at:`);
    for (const a of lan) console.log(`  http://${a}:${actual}/quorbit.html`);
    if (!lan.length) console.log('  (this machine has no network address besides its own)');
    // Browsers run service workers only on https or on the machine itself.
    console.log('Over plain http from another device the game plays, but is not installable or offline.');
  } else {
    console.log(`Quorbit is at ${url}`);
  }
  console.log('(Ctrl+C stops)');
}
