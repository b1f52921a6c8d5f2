// Keeps the page's files, so that after one visit the game loads and plays with the network off
// (the records are in the browser's storage already). The build writes the version, which
// changes with any of the files: a new build is a new worker, which fetches every new file before
// it takes over, then drops the old ones. The pictures with words come in a pack per language:
// the page asks the worker to keep those it brought (a message {keep: [names]}), and a new
// worker keeps the packs the old one kept. Nothing under api/ is ever kept: the answers there
// are live.
var VERSION = '@VERSION@';
var FILES = /*@FILES@*/[];
var CACHE = 'pokotan-' + VERSION;
var PACK = /\/pokotan-[a-z]+\.data$/;

function fresh(url) {
  // The file as the server has it now: the browser's copy, if the server says it still is.
  return new Request(url, {cache: 'no-cache'});
}

function live(url) {
  return url.origin !== self.location.origin ||
    url.pathname.indexOf(new URL('api/', self.registration.scope).pathname) === 0;
}

// The packs an older version kept, to keep again.
function keptPacks() {
  return caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) {
      return name.indexOf('pokotan-') === 0 && name !== CACHE;
    }).map(function (name) {
      return caches.open(name).then(function (cache) { return cache.keys(); });
    }));
  }).then(function (lists) {
    var urls = [];
    lists.forEach(function (requests) {
      requests.forEach(function (request) {
        if (PACK.test(new URL(request.url).pathname) && urls.indexOf(request.url) < 0) {
          urls.push(request.url);
        }
      });
    });
    return urls;
  });
}

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    return cache.addAll(FILES.map(fresh)).then(keptPacks).then(function (urls) {
      return Promise.all(urls.map(function (url) {
        return cache.add(fresh(url)).catch(function () {});  // the page brings it again
      }));
    });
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

self.addEventListener('message', function (event) {
  var names = event.data && event.data.keep;
  if (!Array.isArray(names)) return;
  var urls = names.map(function (name) { return new URL(name, self.registration.scope); })
    .filter(function (url) { return !live(url) && PACK.test(url.pathname); });
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    return Promise.all(urls.map(function (url) {
      return cache.match(url.href).then(function (kept) {
        return kept || cache.add(fresh(url.href));
      });
    }));
  }).catch(function () {}));
});

self.addEventListener('fetch', function (event) {
  var request = event.request;
  var url = new URL(request.url);
  if (request.method !== 'GET' || live(url)) return;
  // The page itself is kept once, as ./, whichever name it was opened by.
  var name = /\/index\.html$/.test(url.pathname) ?
    new URL('./', self.registration.scope).href : request;
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(name, {ignoreSearch: true}).then(function (kept) {
      return kept || fetch(request);
    });
  }));
});
