// The page's service worker: one build's files, kept together, so the game starts without a
// network and a repeat start downloads nothing. pwa.mjs fills BUILD when the page is built:
// { version, files: [{ url, sha }] } (sha: SHA-256 of the file's content, hex).
const BUILD = /*BUILD*/null;
const PREFIX = 'quorbit-';
const CACHE = PREFIX + BUILD.version;
const scoped = (url) => new URL(url, self.registration.scope).href;
const OURS = new Set(BUILD.files.map((f) => scoped(f.url)));
const PAGE = scoped('quorbit.html');

async function digest(response) {
  const hash = await crypto.subtle.digest('SHA-256', await response.clone().arrayBuffer());
  return Array.from(new Uint8Array(hash), (b) => b.toString(16).padStart(2, '0')).join('');
}

// One file of this build, checked against its hash. Most come from the browser's HTTP cache
// (the page has just downloaded them); a copy of another build there or on the host is asked
// for once more, past the cache, and refused if it still differs.
// A read of the browser's cache that fails (a busy browser drops one now and then) is asked for
// once more from the host too.
async function fetchChecked(file) {
  let failure = null;
  for (const cache of ['default', 'reload']) {
    let response;
    try {
      response = await fetch(scoped(file.url), { cache });
    } catch (e) {
      failure = new Error(`${file.url}: ${e.message}`);
      continue;
    }
    if (!response.ok) throw new Error(`${file.url}: HTTP ${response.status}`);
    if ((await digest(response)) === file.sha) return response;
    failure = new Error(`${file.url} on the host belongs to another build`);
  }
  throw failure;
}

// All of the build or nothing: a failed install leaves the running build as it is, and the
// browser tries again at a later start.
self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    try {
      const responses = await Promise.all(BUILD.files.map(fetchChecked));
      const cache = await caches.open(CACHE);
      await Promise.all(BUILD.files.map((f, i) => cache.put(scoped(f.url), responses[i])));
    } catch (e) {
      await caches.delete(CACHE);
      const why = `quorbit: build ${BUILD.version} not stored: ${e.message}`;
      console.warn(why);
      // Said in the pages too, whose console a player or a test can read.
      for (const c of await self.clients.matchAll({ includeUncontrolled: true })) c.postMessage(why);
      throw e;
    }
  })());
});

// Active only when no window runs the build before (or when the page says it is alone and has
// everything it needs in memory): the old build's files go, and the next start is this build.
self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith(PREFIX) && name !== CACHE) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

// The page of the build that found this one waiting: the worker takes over once that page is the
// only window, so its next start (a reload, the app opened again) is the new build.
self.addEventListener('message', (event) => {
  if (event.data !== 'take-over-when-alone') return;
  // A window just closed may still be counted for a moment (a start right after the last one
  // closed, a slow machine): look again for a few seconds before leaving it to a later start.
  event.waitUntil((async () => {
    for (let tries = 0; tries < 20; ++tries) {
      const windows = await self.clients.matchAll({ type: 'window', includeUncontrolled: true });
      if (windows.length <= 1) return self.skipWaiting();
      await new Promise((r) => setTimeout(r, 250));
    }
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  // The page under any address the launcher or the address bar gives it.
  let key = null;
  if (request.mode === 'navigate' && url.origin === self.location.origin &&
      (url.href.split('?')[0] === self.registration.scope || url.href.split('?')[0] === PAGE)) {
    key = PAGE;
  } else if (OURS.has(url.href)) {
    key = url.href;
  }
  if (!key) return;  // not this build's: the network, as without a worker
  event.respondWith((async () => {
    const cached = await caches.open(CACHE).then((c) => c.match(key));
    return cached ?? fetch(request);
  })());
});
