// The page's service worker: keeps every file of one release, so that the
// game loads and plays with no network once it has been seen.
//
// scripts/web-worker.py writes the release's list of files, each with the
// SHA-256 of its bytes, into the line below. Any changed file changes this
// script, and the browser installs a script that changed as a new worker; the
// page (index.html) lets it take over before it loads the game.
//
// Nothing here trusts what it has kept: every file is checked against its
// hash when it is served, and one that is missing or does not match is
// fetched again.
'use strict';

const RELEASE = null; // {"version": ..., "files": {"index.html": sha256, ...}}

const FILES = RELEASE ? RELEASE.files : {};
const SCOPE = new URL(self.registration.scope);
// One cache a release, named after its contents; the scope keeps two copies
// of the game on one site apart.
const PREFIX = 'seahaul ' + SCOPE.pathname + ' ';
const CACHE = PREFIX + (RELEASE ? RELEASE.version : 'none');

function urlOf(name) {
  return new URL(name, SCOPE).href;
}

// The release's file a request asks for, or null for anything else (which
// goes to the network as if there were no worker).
function fileFor(request) {
  if (!RELEASE || request.method !== 'GET') return null;
  const url = new URL(request.url);
  if (url.origin !== SCOPE.origin || !url.pathname.startsWith(SCOPE.pathname)) return null;
  let name = decodeURIComponent(url.pathname.slice(SCOPE.pathname.length));
  if (name === '') name = 'index.html';
  // A query means something this list does not know, except on the page
  // itself, where it is only the address the player opened.
  if (url.search && name !== 'index.html') return null;
  return Object.prototype.hasOwnProperty.call(FILES, name) ? name : null;
}

async function sha256(bytes) {
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
  return Array.from(digest, b => b.toString(16).padStart(2, '0')).join('');
}

// The response with its whole body if the body is the release's file, else
// null. The body stays a blob, which the browser hands to the page from its
// disk without copying it through the worker (the game's data reaches the
// page in half the time a body rebuilt from bytes takes).
async function checked(response, name) {
  if (!response || !response.ok) return null;
  const body = await response.blob();
  if ((await sha256(await body.arrayBuffer())) !== FILES[name]) return null;
  return new Response(body, {
    status: response.status, statusText: response.statusText, headers: response.headers});
}

// The file from the server: first as the browser's HTTP cache has it (a
// revalidation, mostly answered with "not modified"), then, if that copy is
// stale, straight from the server. The page is asked for first by the
// address the player opened, which the HTTP cache holds already: its second
// name would download it again on every first visit.
async function download(name) {
  const urls = name === 'index.html' ? [SCOPE.href, urlOf(name)] : [urlOf(name)];
  for (const url of urls) {
    for (const mode of ['no-cache', 'reload']) {
      const response = await checked(await fetch(url, {cache: mode}), name);
      if (response) return response;
    }
  }
  return null;
}

async function keptElsewhere(name) {
  for (const key of await caches.keys()) {
    if (key === CACHE || !key.startsWith(PREFIX)) continue;
    const response = await checked(await (await caches.open(key)).match(urlOf(name)), name);
    if (response) return response;
  }
  return null;
}

// Every file of the release into this release's cache: a file the last
// release had too is copied over, only the others are downloaded. A file
// that cannot be had as listed (the server is midway through an upload,
// say) fails the install, and the release before stays.
async function keepRelease() {
  const cache = await caches.open(CACHE);
  await Promise.all(Object.keys(FILES).map(async name => {
    if (await checked(await cache.match(urlOf(name)), name)) return;
    const response = (await keptElsewhere(name)) || (await download(name));
    if (!response) throw new Error(name + ' on the server is not the listed file');
    await cache.put(urlOf(name), response);
  }));
}

async function serve(name) {
  const cache = await caches.open(CACHE);
  const kept = await checked(await cache.match(urlOf(name)), name);
  if (kept) return kept;
  // Missing or damaged: from the server, and kept again if it is the file
  // this release lists. A server that holds another release by now still
  // answers, and the page moves to that release on its next load.
  const response = await fetch(urlOf(name), {cache: 'reload'});
  const fresh = await checked(response.clone(), name);
  if (!fresh) return response;
  await cache.put(urlOf(name), fresh.clone());
  return fresh;
}

self.addEventListener('install', event => {
  if (RELEASE) event.waitUntil(keepRelease());
});

self.addEventListener('activate', event => {
  event.waitUntil((async () => {
    for (const key of await caches.keys())
      if (key !== CACHE && key.startsWith(PREFIX)) await caches.delete(key);
  })());
});

// A new release waits until a page that has not begun loading the game asks
// it to take over: a game already running keeps the files it started with.
self.addEventListener('message', event => {
  if (event.data === 'take over') self.skipWaiting();
});

self.addEventListener('fetch', event => {
  const name = fileFor(event.request);
  if (name) event.respondWith(serve(name));
});
