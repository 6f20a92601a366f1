// Keeps the game on the phone: after the first visit every file of this
// build is in the browser's cache, so the game starts without a network.
// Each build has its own cache, named after the build: a new build served
// brings a new worker, which fetches the new files, takes over and drops the
// old cache; the page reloads into the new build at its next guide page.
"use strict";

const BUILD = "__BUILD_ID__";
const CACHE = "twotone-" + BUILD;
const FILES = __FILES__;

self.addEventListener("install", (event) => {
  event.waitUntil(
    caches.open(CACHE)
      .then((cache) => cache.addAll(FILES))
      .then(() => self.skipWaiting()),
  );
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(names.filter((n) => n.startsWith("twotone-") && n !== CACHE).map((n) => caches.delete(n))))
      .then(() => self.clients.claim()),
  );
});

// Cached files first (the address's query, such as ?seed=5, does not matter
// to which file it is); anything else from the network.
self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(
    caches.open(CACHE)
      .then((cache) => cache.match(request, { ignoreSearch: true }))
      .then((hit) => hit || fetch(request)),
  );
});
