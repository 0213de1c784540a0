// Serves the browser build on 127.0.0.1, gzip-compressed like a real host would send it.
// Usage: node tools/web/serve.mjs [DIR] [PORT]   (PORT 0 = any free port)
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { gzipSync } from 'node:zlib';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png', '.json': 'application/json',
};

// Starts the server; resolves to { server, url, port }.
export async function serve(dir, port = 8080, host = '127.0.0.1') {
  const root = resolve(dir);
  const cache = new Map();  // path -> { body, gz, mtime }
  const server = createServer(async (req, res) => {
    try {
      if (req.method !== 'GET' && req.method !== 'HEAD') { res.writeHead(405).end(); return; }
      let path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
      if (path.endsWith('/')) path += 'quorbit.html';
      const file = normalize(join(root, path));
      // Nothing outside the build folder, whatever the address says.
      if (file !== root && !file.startsWith(root + sep)) { res.writeHead(403).end(); return; }
      const st = await stat(file).catch(() => null);
      if (!st || !st.isFile()) { res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n'); return; }
      let entry = cache.get(file);
      if (!entry || entry.mtime !== st.mtimeMs) {
        const body = await readFile(file);
        entry = { body, gz: gzipSync(body, { level: 9 }), mtime: st.mtimeMs };
        cache.set(file, entry);
      }
      const gzip = /\bgzip\b/.test(req.headers['accept-encoding'] ?? '');
      const out = gzip ? entry.gz : entry.body;
      res.writeHead(200, {
        'Content-Type': TYPES[extname(file)] ?? 'application/octet-stream',
        'Content-Length': out.length,
        'Cache-Control': 'no-cache',
        ...(gzip ? { 'Content-Encoding': 'gzip' } : {}),
      });
      res.end(req.method === 'HEAD' ? undefined : out);
    } catch (e) {
      res.writeHead(500, { 'Content-Type': 'text/plain' }).end('server error\n');
    }
  });
  await new Promise((ok, fail) => { server.once('error', fail); server.listen(port, host, ok); });
  const actual = server.address().port;
  return { server, port: actual, url: `http://${host}:${actual}/quorbit.html` };
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const dir = process.argv[2] ?? 'build-web';
  const port = Number(process.argv[3] ?? process.env.PORT ?? 8080);
  const { url } = await serve(dir, port).catch((e) => {
    console.error(`cannot serve on 127.0.0.1:${port}: ${e.message}`);
    process.exit(1);
  });
  console.log(`Quorbit is at ${url}  (Ctrl+C stops)`);
}
