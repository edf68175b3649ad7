// Offline play: every file of the page is kept in the cache once it has been loaded. The network
// comes first, so a new build reaches the player whenever there is a network; without one the
// cached files serve.
const cacheName = "loopline";
const pageFiles = ["./", "index.js", "index.wasm", "index.data", "sound-worklet.js",
                   "manifest.webmanifest", "icon-192.png", "icon-512.png"];

self.addEventListener("install", (event) => {
  // The files the first visit loaded come from the browser's HTTP cache where it kept them.
  event.waitUntil(caches.open(cacheName).then((cache) => cache.addAll(pageFiles))
                    .then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(self.clients.claim());
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(fetch(request).then((response) => {
    if (response.ok) {
      const copy = response.clone();
      event.waitUntil(caches.open(cacheName).then((cache) => cache.put(request, copy)));
    }
    return response;
  }).catch(() => caches.match(request, { ignoreSearch: true }).then((cached) => {
    if (cached) return cached;
    // A navigation to index.html or to the folder is the same page.
    if (request.mode === "navigate") return caches.match("./");
    return Response.error();
  })));
});
