// Keeps one build of the game for the next visit and for playing offline.
// Installing fetches every file the build lists (build.json), checks each
// against its hash and keeps them together in a cache named after the build;
// a new build is a new sw.js (its name is written in below), so it installs
// beside the old one and, once complete, replaces it as a whole: a page never
// mixes one build's code with another's content.
'use strict';
var BUILD = '@BUILD@';
var CACHE = 'deepshot-' + BUILD;
var VERSION = '?v=' + BUILD;

function hex(buffer) {
  var bytes = new Uint8Array(buffer), s = '';
  for (var i = 0; i < bytes.length; i++) s += (bytes[i] < 16 ? '0' : '') + bytes[i].toString(16);
  return s;
}

self.addEventListener('install', function (event) {
  event.waitUntil(fetch('build.json' + VERSION, { cache: 'no-cache' }).then(function (r) {
    if (!r.ok) throw new Error('build.json: HTTP ' + r.status);
    return r.json();
  }).then(function (list) {
    // The server already holds another build: this one is not kept.
    if (list.build !== BUILD) throw new Error('the server has build ' + list.build + ', not ' + BUILD);
    return caches.open(CACHE).then(function (cache) {
      return Promise.all(Object.keys(list.files).filter(function (n) { return n !== 'sw.js'; }).map(function (name) {
        // Revalidated: what the page has just downloaded comes from the HTTP cache.
        return fetch(name + VERSION, { cache: 'no-cache' }).then(function (r) {
          if (!r.ok) throw new Error(name + ': HTTP ' + r.status);
          return r.clone().arrayBuffer().then(function (body) {
            return crypto.subtle.digest('SHA-256', body);
          }).then(function (d) {
            if (hex(d) !== list.files[name].sha256) throw new Error(name + ' is not the listed one');
            return cache.put(name + VERSION, r);
          });
        });
      }));
    });
  }).then(function () { return self.skipWaiting(); }).catch(function (e) {
    return caches.delete(CACHE).then(function () { throw e; });
  }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (keys) {
    return Promise.all(keys.filter(function (k) { return k.indexOf('deepshot-') === 0 && k !== CACHE; })
      .map(function (k) { return caches.delete(k); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method !== 'GET') return;
  var url = new URL(request.url);
  if (url.origin !== location.origin) return;
  var scope = new URL(self.registration.scope);
  var name = url.pathname.slice(scope.pathname.length) || 'index.html';
  if (request.mode === 'navigate') {
    // The page itself: the network's (a new build shows at once), else ours.
    event.respondWith(fetch(request).catch(function () {
      return caches.open(CACHE).then(function (c) { return c.match('index.html' + VERSION); }).then(function (r) {
        return r || Response.error();
      });
    }));
    return;
  }
  var v = url.searchParams.get('v');
  // Another build's file (a page older or newer than this worker) is the network's.
  if (v !== null && v !== BUILD) return;
  event.respondWith(caches.open(CACHE).then(function (c) { return c.match(name + VERSION); }).then(function (r) {
    return r || fetch(request);
  }));
});
