// How the web build reaches a phone, in headless chromium with a phone's screen (915×412 CSS px,
// pixel ratio 2.6, touch): the title's first
// picture over a throttled network (bytes and time), precompressed files with their cache headers,
// one honest loading bar, installable with no error, a second visit from the service worker's cache,
// play with the network off, a new build replacing the old cache whole, the word to turn the phone
// when it is upright, one tab at a time holding the saved game, and sound after the first tap where
// the browser asks for a gesture.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync, spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { phoneLandscape, phonePortrait, sleep, launchPhoneBrowser, findButton, coins, PhonePage } = require('./phone');

const pageUrl = process.env.CITYDRIVE_PAGE;
const shots = process.env.CITYDRIVE_SHOTS || fs.mkdtempSync(path.join(os.tmpdir(), 'citydrive-web-shots-'));
const root = path.join(__dirname, '..', '..');
const docsShots = path.join(root, 'docs', 'screenshots');
// 9 Mbit/s down and up, 150 ms each way: a phone's ordinary mobile network.
const phoneNetwork = { offline: false, latency: 150, downloadThroughput: 9e6 / 8, uploadThroughput: 9e6 / 8 };
const MB = 1e6;

let phone;
const errors = [];

before(async () => {
  assert.ok(pageUrl, 'CITYDRIVE_PAGE names the served page (scripts/web --test sets it)');
  phone = await launchPhoneBrowser();
});

after(async () => { if (phone) await phone.close(); });

// A page in a browser context of its own (its own caches, service workers and storage).
async function freshPage(label, viewport) {
  const context = await phone.browser.createBrowserContext();
  const game = await PhonePage.open(context, errors, label, viewport);
  game.context = context;
  return game;
}

// What went over the wire for a page: each response's URL, status, headers and encoded bytes.
function recordNetwork(game) {
  const responses = new Map();
  game.cdp.on('Network.responseReceived', (e) => responses.set(e.requestId, {
    url: e.response.url, status: e.response.status, headers: e.response.headers, fromWorker: e.response.fromServiceWorker, bytes: 0,
  }));
  game.cdp.on('Network.loadingFinished', (e) => { const r = responses.get(e.requestId); if (r) r.bytes = e.encodedDataLength; });
  return responses;
}

// The service worker installed, its cache filled and the page under its control.
async function keptForOffline(game) {
  await game.page.waitForFunction(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    return registration && registration.active && navigator.serviceWorker.controller;
  }, { timeout: 60000, polling: 500 });
}

function header(r, name) {
  const key = Object.keys(r.headers).find((k) => k.toLowerCase() === name);
  return key ? r.headers[key] : undefined;
}

let delivered; // the page of the first visit, kept for the second and the offline one

test('on a phone network the title shows after at most 6 MB and within 5 s, from files precompressed and cached for good', async () => {
  delivered = await freshPage('first visit');
  const { cdp, page } = delivered;
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions', phoneNetwork);
  const responses = recordNetwork(delivered);
  // The loading bar as it moves: its percentages and its words.
  await page.evaluateOnNewDocument(() => {
    window.loadingSeen = [];
    document.addEventListener('DOMContentLoaded', () => {
      const bar = document.getElementById('bar');
      const note = () => window.loadingSeen.push({ percent: Number(bar.getAttribute('aria-valuenow')), text: document.getElementById('loading-text').textContent });
      new MutationObserver(note).observe(document.getElementById('loading'), { subtree: true, attributes: true, childList: true, characterData: true });
    });
  });
  const ms = await delivered.firstPicture(pageUrl);
  const wire = [...responses.values()].reduce((sum, r) => sum + r.bytes, 0);
  console.log(`# first visit at 9 Mbit/s, 150 ms: the title's first picture after ${ms} ms and ${(wire / MB).toFixed(2)} MB`);
  assert.ok(wire <= 6 * MB, `${(wire / MB).toFixed(2)} MB went over the wire before the first picture`);
  assert.ok(ms <= 5000, `the first picture took ${ms} ms`);

  const files = await page.evaluate(() => files);
  const game = [files.js.url, files.wasm.url, files.data.url];
  for (const name of game) {
    const r = [...responses.values()].find((x) => x.url.endsWith('/' + name));
    assert.ok(r, `${name} was fetched`);
    assert.match(header(r, 'content-encoding') || '', /^(br|gzip)$/, `${name} comes precompressed`);
    assert.equal(header(r, 'cache-control'), 'public, max-age=31536000, immutable', `${name} is kept for good`);
  }
  const pageReply = [...responses.values()].find((r) => new URL(r.url).pathname === '/');
  assert.equal(header(pageReply, 'cache-control'), 'no-cache', 'the page itself is revalidated');
  assert.ok(!Object.keys(files.streamed).some((p) => [...responses.values()].some((r) => r.url.endsWith(files.streamed[p]))),
    'no music before the first picture');

  const seen = await page.evaluate(() => window.loadingSeen);
  const percents = seen.map((s) => s.percent);
  assert.ok(percents.some((p) => p > 0 && p < 100), `the bar moved between its ends: ${percents.join(' ')}`);
  assert.deepEqual(percents, [...percents].sort((a, b) => a - b), 'the bar never goes back');
  const total = (files.js.bytes + files.wasm.bytes + files.data.bytes) / MB;
  assert.ok(seen.some((s) => s.text.endsWith(`of ${total.toFixed(1)} MB`)), `the bar counts all three files: ${seen.map((s) => s.text).slice(-3)}`);
  assert.equal(percents[percents.length - 1], 100);
});

// In the browser's own profile: Chromium installs nothing from a private (incognito) context.
test('the page is installable: Chromium finds no error in its manifest, icons and service worker', async () => {
  const game = await PhonePage.open(phone.browser, errors, 'install');
  try {
    await game.firstPicture(pageUrl);
    await keptForOffline(game);
    const { installabilityErrors } = await game.cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
    const { url, errors: manifestErrors, data } = await game.cdp.send('Page.getAppManifest');
    assert.deepEqual(manifestErrors, [], `the manifest at ${url}`);
    const manifest = JSON.parse(data);
    assert.equal(manifest.display, 'fullscreen');
    assert.equal(manifest.orientation, 'landscape');
    assert.deepEqual(manifest.icons.map((i) => i.sizes), ['192x192', '512x512']);
  } finally {
    await game.page.close();
  }
});

test('a second visit starts from the cache within 1.5 s, and the game plays with the network off, its music too', async () => {
  const { cdp, page } = delivered;
  await keptForOffline(delivered);
  const ms = await delivered.firstPicture(pageUrl);
  console.log(`# second visit (from the service worker's cache): the title's first picture after ${ms} ms`);
  assert.ok(ms < 1500, `the second visit's first picture took ${ms} ms`);

  await cdp.send('Network.emulateNetworkConditions', { ...phoneNetwork, offline: true });
  try {
    await delivered.firstPicture(pageUrl);
    await delivered.tapUntilScene('BotonStart', 'Menu');
    await page.waitForFunction(() => /music: 'music_menu' streams from/.test(Module.citydriveLog()), { timeout: 20000 })
      .catch(async () => assert.fail(`offline, the menu's music never played; the log says:\n${await delivered.gameLog()}`));
    await delivered.tapUntilScene('Jugar', 'MenuMejoras');
  } finally {
    await cdp.send('Network.emulateNetworkConditions', phoneNetwork);
  }
});

// A served copy of the page folder, to put a new build in while a browser knows the old one.
function servedCopy() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'citydrive-site-'));
  fs.cpSync(path.join(root, 'build-web', 'site'), folder, { recursive: true });
  const server = spawn('python3', [path.join(root, 'scripts', 'web.d', 'serve.py'), folder, '--port', '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  const address = new Promise((resolve) => server.stdout.once('data', (d) => resolve(String(d).trim())));
  return { folder, address, stop: () => { server.kill(); fs.rmSync(folder, { recursive: true, force: true }); } };
}

// A new build of the same game: its runtime changed by a comment, packed again by the build's tool.
function packNewBuild(into) {
  const game = fs.mkdtempSync(path.join(os.tmpdir(), 'citydrive-game-'));
  for (const name of ['citydrive.js', 'citydrive.wasm', 'citydrive.data']) fs.copyFileSync(path.join(root, 'build-web', name), path.join(game, name));
  fs.appendFileSync(path.join(game, 'citydrive.js'), '\n// the next build\n');
  execFileSync('python3', [path.join(root, 'tools', 'web_site.py'), 'site', '--game', game, '--package', path.join(root, 'build-web', 'package'),
    '--page', path.join(root, 'src', 'backends', 'web'), '--out', into]);
  fs.rmSync(game, { recursive: true, force: true });
}

// The files a visit's page loaded: its own list, and the game's files it fetched.
function visitFiles(game) {
  return game.page.evaluate(() => ({
    files,
    fetched: performance.getEntriesByType('resource').map((e) => new URL(e.name).pathname.slice(1)).filter((n) => /^citydrive\./.test(n)),
  }));
}

test('a new build replaces the old one whole: no page mixes the two, one cache is left, the new one plays', async () => {
  const served = servedCopy();
  const game = await freshPage('new build');
  try {
    const address = await served.address;
    await game.firstPicture(address);
    await keptForOffline(game);
    const old = (await visitFiles(game)).files;
    const next = fs.mkdtempSync(path.join(os.tmpdir(), 'citydrive-next-'));
    packNewBuild(path.join(next, 'site'));
    fs.rmSync(served.folder, { recursive: true, force: true });
    fs.cpSync(path.join(next, 'site'), served.folder, { recursive: true });
    fs.rmSync(next, { recursive: true, force: true });
    // The next visit still plays the old build; meanwhile (at once here, on a browser's own check
    // soon after a visit) the new build's worker fills its cache; the visit after plays the new.
    const loadedOnlyItsOwn = async (label) => {
      await game.firstPicture(address);
      const visit = await visitFiles(game);
      const own = [visit.files.js.url, visit.files.wasm.url, visit.files.data.url];
      assert.deepEqual(visit.fetched.filter((f) => !own.includes(f)), [], `the ${label} visit loaded only its own build's files`);
      return visit;
    };
    assert.equal((await loadedOnlyItsOwn('second')).files.js.url, old.js.url, 'the old build plays until the new is kept whole');
    await game.page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
    await game.page.waitForFunction(async () => !!(await navigator.serviceWorker.getRegistration()).waiting, { timeout: 60000, polling: 500 });
    const visit = await loadedOnlyItsOwn('third');
    assert.notEqual(visit.files.js.url, old.js.url, 'the new build plays');
    assert.equal(visit.files.data.url, old.data.url, 'its unchanged data keeps its name');
    await game.waitForScreen((s) => s.scene === 'Titulo', 'the title of the new build');
    const kept = await game.page.evaluate(async () => {
      const names = await caches.keys();
      const urls = [];
      for (const name of names) for (const r of await (await caches.open(name)).keys()) urls.push(new URL(r.url).pathname.slice(1));
      return { names, urls };
    });
    assert.equal(kept.names.length, 1, `one cache: ${kept.names}`);
    assert.ok(kept.urls.includes(visit.files.js.url) && !kept.urls.includes(old.js.url), `the new runtime alone is kept: ${kept.urls}`);
  } finally {
    await game.context.close();
    served.stop();
  }
});

test('held upright, the game waits behind "Turn your phone" and goes on once the phone is turned', async () => {
  const game = await freshPage('portrait', phonePortrait);
  const { page } = game;
  const turnShown = () => page.$eval('#turn', (e) => !e.hidden && getComputedStyle(e).display !== 'none');
  try {
    await page.evaluateOnNewDocument(() => {
      window.orientationLocks = [];
      if (screen.orientation) screen.orientation.lock = (o) => { window.orientationLocks.push(o); return Promise.resolve(); };
    });
    await game.firstPicture(pageUrl);
    assert.ok(await turnShown(), 'the word to turn the phone shows from the start');
    assert.match(await page.$eval('#turn', (e) => e.innerText), /Turn your phone/);
    assert.equal(await page.evaluate(() => Module.citydriveHeld()), true, 'the game is held');
    await sleep(1000);
    await page.screenshot({ path: path.join(docsShots, 'phone_portrait.png'), clip: { x: 0, y: 0, width: phonePortrait.width, height: phonePortrait.height, scale: 1 / phonePortrait.deviceScaleFactor } });

    await page.setViewport(phoneLandscape);
    await page.waitForFunction(() => document.getElementById('turn').hidden && !Module.citydriveHeld(), { timeout: 10000 });
    const s = await game.waitForScreen((s) => findButton(s, /^BotonStart$/), 'the title\'s Start once turned');
    const start = await game.toPage(findButton(s, /^BotonStart$/).box);
    // Upright again mid-game: a tap where Start was goes nowhere.
    await page.setViewport(phonePortrait);
    await page.waitForFunction(() => Module.citydriveHeld(), { timeout: 10000 });
    assert.ok(await turnShown());
    await game.tap(start);
    await sleep(1500);
    await page.setViewport(phoneLandscape);
    await page.waitForFunction(() => !Module.citydriveHeld(), { timeout: 10000 });
    await sleep(500);
    assert.equal((await game.screen()).scene, 'Titulo', 'no tap reached the held game');
    await game.tapUntilScene('BotonStart', 'Menu');

    // Full screen, the screen is locked in landscape.
    await game.cdp.send('Runtime.evaluate', { expression: 'document.documentElement.requestFullscreen()', userGesture: true, awaitPromise: true });
    await page.waitForFunction(() => window.orientationLocks.length > 0, { timeout: 10000 });
    assert.deepEqual(await page.evaluate(() => window.orientationLocks), ['landscape']);
    await game.cdp.send('Runtime.evaluate', { expression: 'document.exitFullscreen()', awaitPromise: true });
  } finally {
    await game.context.close();
  }
});

// Headless chromium plays sound without a gesture whatever its autoplay setting, so here the page's
// AudioContext starts suspended and resumes only inside a gesture, as a phone's browser has it.
test('sound starts on the first tap in a browser that asks for a gesture', async () => {
  const game = await freshPage('sound');
  try {
    await game.page.evaluateOnNewDocument(() => {
      const Browsers = window.AudioContext;
      window.AudioContext = window.webkitAudioContext = class extends Browsers {
        constructor(options) { super(options); super.suspend(); }
        resume() {
          return navigator.userActivation.isActive ? super.resume() : Promise.reject(new DOMException('no gesture', 'NotAllowedError'));
        }
      };
    });
    await game.firstPicture(pageUrl);
    await game.waitForScreen((s) => findButton(s, /^BotonStart$/), 'the title');
    await sleep(500);
    assert.equal(await game.page.evaluate(() => Module.SDL2.audioContext.state), 'suspended', 'no sound before a gesture');
    await game.tapUntilScene('BotonStart', 'Menu');
    await game.page.waitForFunction(() => Module.SDL2.audioContext.state === 'running', { timeout: 10000 });
    await game.page.waitForFunction(() => /music: 'music_menu' streams from/.test(Module.citydriveLog()), { timeout: 20000 });
    await game.tapUntilScene('Jugar', 'MenuMejoras');
    await sleep(1500);
    await game.page.screenshot({ path: path.join(docsShots, 'phone_landscape.png'), clip: { x: 0, y: 0, width: phoneLandscape.width, height: phoneLandscape.height, scale: 1 / phoneLandscape.deviceScaleFactor } });
  } finally {
    await game.context.close();
  }
});

async function elsewhereShown(game, title) {
  await game.page.waitForFunction((t) => {
    const box = document.getElementById('elsewhere');
    return !box.hidden && document.getElementById('elsewhere-title').textContent.includes(t);
  }, { timeout: 30000, polling: 200 }, title); // a tab behind draws no frames: polled by time
}

test('two tabs: one holds the saved game, the other says so and takes it over, and no coin earned in either is lost', async () => {
  const context = await phone.browser.createBrowserContext();
  const first = await PhonePage.open(context, errors, 'first tab');
  let second;
  try {
    await first.firstPicture(pageUrl);
    const before = coins(await first.toGarage());

    second = await PhonePage.open(context, errors, 'second tab');
    await second.page.goto(pageUrl, { waitUntil: 'domcontentloaded' });
    await elsewhereShown(second, 'open in another tab');
    await sleep(2000);
    assert.equal(await second.page.evaluate(() => !!(window.Module && Module.citydriveLoop)), false, 'the second tab\'s game waits');
    // The first tab goes on earning while the second waits.
    const earnedMore = await first.earnVideoBonus();
    assert.ok(earnedMore > before);

    await second.tapElement('#play-here');
    await elsewhereShown(first, 'playing in another tab');
    assert.equal(await first.page.evaluate(() => Module.citydriveHoldsSave()), false, 'the first tab stops writing');
    let s = await second.toGarage();
    assert.equal(coins(s), earnedMore, 'the second tab has every coin the first earned');
    const earnedSecond = await second.earnVideoBonus();

    // And back: the first tab, reloaded, asks for the saved game again.
    await first.tapElement('#play-here');
    await elsewhereShown(first, 'open in another tab');
    await first.tapElement('#play-here');
    await elsewhereShown(second, 'playing in another tab');
    s = await first.toGarage();
    assert.equal(coins(s), earnedSecond, 'the first tab has every coin the second earned');
  } finally {
    await context.close();
  }
});

test('the phone pages\' consoles showed no error', () => {
  assert.deepEqual(errors, []);
});
