// The page's service worker: keeps every file of one build in a cache of its own, so the next visit
// starts from it and the game plays with the network off. The build's files are named by their
// content's hash (the page, its manifest and this worker excepted); a new build's worker fills a new
// cache whole before it takes over, then drops the old one, so a page never mixes two builds.
'use strict';
const version = '@@version@@';
const files = JSON.parse('@@files@@'); // hashed names, no quote among them
const cacheName = `citydrive-${version}`;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(cacheName).then((cache) => cache.addAll(files)));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('citydrive-') && n !== cacheName).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

// The page asks a waiting worker to take over before it loads any of the game's files (index.html).
self.addEventListener('message', (event) => {
  if (event.data === 'take-over') self.skipWaiting();
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  // The page under any query (index.html?scene=Ciudad) is this build's page.
  const page = request.mode === 'navigate' || url.pathname.endsWith('/index.html');
  event.respondWith(caches.open(cacheName).then(async (cache) => {
    const kept = await cache.match(page ? './' : request, { ignoreSearch: page });
    return kept || fetch(request);
  }));
});
