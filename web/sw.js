// Keeps the page's files, so that after one visit the game loads and plays with the network off
// (the records are in the browser's storage already). The build writes the version, which
// changes with any of the files: a new build is a new worker, which fetches every new file before
// it takes over, then drops the old ones.
var VERSION = '@VERSION@';
var FILES = /*@FILES@*/[];
var CACHE = 'pokotan-' + VERSION;

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    // Each file as the server has it now: the browser's copy, if the server says it still is.
    return cache.addAll(FILES.map(function (name) { return new Request(name, {cache: 'no-cache'}); }));
  }).then(function () {
    return self.skipWaiting();
  }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) {
      return name.indexOf('pokotan-') === 0 && name !== CACHE;
    }).map(function (name) { return caches.delete(name); }));
  }).then(function () {
    return self.clients.claim();
  }));
});

self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(request, {ignoreSearch: true}).then(function (kept) {
      return kept || fetch(request);
    });
  }));
});
