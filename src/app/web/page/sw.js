// The offline cache: the game's own files are kept under a name that changes with every
// build, served from the cache first, and the old build's cache is dropped once the new
// one is in. Everything else (the online services) goes to the network as it is.
const CACHE = "skyperch-@VERSION@";
const FILES = ["./", "index.html", "skyperch.js", "skyperch.wasm", "skyperch.data",
               "manifest.webmanifest", "icon-128.png", "icon-256.png", "icon-512.png"];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((c) => c.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(names.filter((n) => n.startsWith("skyperch-") && n !== CACHE).map((n) => caches.delete(n))))
      .then(() => self.clients.claim()));
});

self.addEventListener("fetch", (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== "GET" || url.origin !== self.location.origin) return;
  const scope = new URL(self.registration.scope);
  const path = url.pathname.startsWith(scope.pathname) ? url.pathname.slice(scope.pathname.length) : null;
  if (path === null || !(path === "" || FILES.includes(path))) return;
  event.respondWith(
    caches.open(CACHE)
      .then((c) => c.match(event.request, { ignoreSearch: true }))
      .then((hit) => hit || fetch(event.request)));
});
