// The web build in a real browser: Debian's chromium, headless, driven by puppeteer-core against
// the page served on 127.0.0.1 (CITYDRIVE_PAGE). A phone-sized landscape viewport with touch: the
// title draws, taps go menu → garage → loading → city, a touch drive moves the car, a coin
// balance earned before a reload is there after it, a mission is played from the title to its
// reward by touch alone and a reload keeps its record, a damaged saved game is kept aside and the
// game goes on, a desktop browser's gamepad drives the car, a link opens in a new tab (http(s)
// only), and the console shows no error.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');
const { colourCount } = require('./png');
const { RoadMap, Thumbs, driveTo, stop } = require('./touch_driver');
const { chromiumOnPath, chromiumArgs, gameScreen, waitForGameScreen } = require('./phone');

const page_url = process.env.CITYDRIVE_PAGE;
const shots = process.env.CITYDRIVE_SHOTS || fs.mkdtempSync(path.join(os.tmpdir(), 'citydrive-web-shots-'));
const phone = { width: 844, height: 390, deviceScaleFactor: 2, isMobile: true, hasTouch: true, isLandscape: true };

let browser, page, cdp, profile;
const consoleErrors = [];
// An error on the console, or a GL call WebGL refused (chromium reports those as warnings, and a
// refused call can leave the picture black while the game plays on).
const isError = (m) => m.type() === 'error' || /GL_INVALID_|GL ERROR/.test(m.text());

function launchOptions() {
  profile = fs.mkdtempSync(path.join(os.tmpdir(), 'citydrive-chromium-'));
  return { executablePath: chromiumOnPath(), headless: true, args: chromiumArgs(profile), defaultViewport: phone, protocolTimeout: 120000 };
}

const screen = () => gameScreen(page);
const waitForScreen = (what, description, timeout) => waitForGameScreen(page, what, description, timeout);

// CSS pixels of a box the game gives in canvas pixels.
async function toPage(box) {
  const ratio = await page.evaluate(() => Module.canvas.width / Module.canvas.getBoundingClientRect().width);
  const rect = await page.evaluate(() => { const r = Module.canvas.getBoundingClientRect(); return { x: r.x, y: r.y }; });
  return { x: rect.x + (box[0] + box[2] / 2) / ratio, y: rect.y + (box[1] + box[3] / 2) / ratio };
}

async function touch(type, points) {
  await cdp.send('Input.dispatchTouchEvent', {
    type, touchPoints: points.map((p, i) => ({ x: p.x, y: p.y, id: p.id ?? i, radiusX: 4, radiusY: 4, force: 1 })),
  });
}

async function tap(point) {
  await touch('touchStart', [point]);
  await new Promise((r) => setTimeout(r, 120));
  await touch('touchEnd', []);
}

function findButton(s, pattern) {
  return s.elements.find((e) => e.button && (pattern.test(e.name) || pattern.test(e.text || '')));
}

// Taps the shown button whose name or text matches pattern, once the screen shows one.
async function tapButton(pattern, description) {
  const s = await waitForScreen((s) => findButton(s, pattern), `a button ${description}`);
  await tap(await toPage(findButton(s, pattern).box));
}

async function openPage() {
  const t0 = Date.now();
  await page.goto(page_url, { waitUntil: 'load' });
  await waitForScreen((s) => s.scene === 'Titulo', 'the title scene');
  return Date.now() - t0;
}

// The page started straight in a scene (index.html?scene=NAME, as --scene on the desktop).
async function openPageIn(scene) {
  const url = new URL(page_url);
  url.searchParams.set('scene', scene);
  await page.goto(url.href, { waitUntil: 'load' });
  return waitForScreen((s) => s.scene === scene, `the scene ${scene}`, 120000);
}

// The game's log of this page's run (its state folder's citydrive.log in the page's file system).
async function gameLog() {
  return page.evaluate(() => Module.citydriveLog());
}

async function shot(name) {
  const file = path.join(shots, `${name}.png`);
  await page.screenshot({ path: file });
  return file;
}

function assertRealPicture(file, what) {
  const c = colourCount(fs.readFileSync(file));
  assert.ok(c.distinct >= 40, `${what}: only ${c.distinct} colours, too few for a drawn scene (${file})`);
  assert.ok(c.largestShare < 0.6, `${what}: one colour covers ${(c.largestShare * 100).toFixed(0)}% of the picture (${file})`);
}

before(async () => {
  assert.ok(page_url, 'CITYDRIVE_PAGE names the served page (scripts/web --test sets it)');
  browser = await puppeteer.launch(launchOptions());
  page = await browser.newPage();
  const consoleLog = fs.createWriteStream(path.join(shots, 'console.log'));
  page.on('console', (m) => {
    consoleLog.write(`${m.type()}: ${m.text()}\n`);
    if (isError(m)) consoleErrors.push(m.text());
  });
  page.on('pageerror', (e) => {
    consoleLog.write(`page error: ${e}\n`);
    consoleErrors.push(String(e));
  });
  cdp = await page.createCDPSession();
});

after(async () => {
  if (browser) await browser.close();
  if (profile) fs.rmSync(profile, { recursive: true, force: true });
});

function element(s, name) {
  return s.elements.find((e) => e.name === name);
}

// Taps the shown, clickable button of that name; taps again while the screen stays on the same
// scene (a fade or an ad may swallow a tap), up to a few times.
async function tapUntilScene(buttonName, nextScene) {
  for (let attempt = 0; attempt < 5; attempt++) {
    const s = await waitForScreen((s) => findButton(s, new RegExp(`^${buttonName}$`)), `the button ${buttonName}`);
    await tap(await toPage(findButton(s, new RegExp(`^${buttonName}$`)).box));
    try {
      return await waitForScreen((s) => s.scene === nextScene, `the scene ${nextScene}`, 8000);
    } catch { /* the tap went nowhere: again */ }
  }
  throw new Error(`tapping ${buttonName} never led to ${nextScene}; the screen is ${JSON.stringify(await screen())}`);
}

async function toGarage() {
  await tapUntilScene('BotonStart', 'Menu');
  return tapUntilScene('Jugar', 'MenuMejoras');
}

// The back key reaches the game from the browser's keyboard: on the menu it opens the exit panel.
async function backKeyOnTheMenu() {
  await waitForScreen((s) => findButton(s, /^Jugar$/), 'the menu');
  await page.keyboard.press('Escape');
  await waitForScreen((s) => findButton(s, /^Volver$/) && findButton(s, /^Salir$/), 'the exit panel after Escape', 10000);
}

function coins(s) {
  const label = element(s, 'Dinero');
  return label ? parseInt(label.text, 10) : NaN;
}

test('the title draws a real picture', async () => {
  const ms = await openPage();
  console.log(`# navigation to the title scene: ${ms} ms`);
  await new Promise((r) => setTimeout(r, 1500));
  assertRealPicture(await shot('title'), 'the title');
});

test('the sound plays through the browser\'s Web Audio', async () => {
  // Whether a gesture is needed first is the browser's choice (headless chromium never asks);
  // here the mixer has opened SDL's audio device on an AudioContext that is playing.
  const s = await waitForScreen((s) => findButton(s, /^BotonStart$/), 'the start button');
  await tap(await toPage(findButton(s, /^BotonStart$/).box));
  await page.waitForFunction(() => Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state === 'running',
    { timeout: 10000 });
  // The menu's music is Ogg Vorbis, streamed from the page's file system by SDL_mixer's decoder.
  await page.waitForFunction(() => /music: 'music_menu' streams from \S+\.ogg/.test(Module.citydriveLog()), { timeout: 10000 })
    .catch(async () => assert.fail(`the menu's music never streamed; the log says:\n${await gameLog()}`));
  await openPage(); // the next test starts from the title
});

test('the keyboard\'s back key opens the menu\'s exit panel', async () => {
  await tapUntilScene('BotonStart', 'Menu');
  await backKeyOnTheMenu();
  await openPage(); // the next test starts from the title
});

// A page cannot close itself: the exit panel's Quit saves and goes back to the title, and the run goes on.
test('the exit panel\'s Quit goes back to the title in a page', async () => {
  await tapUntilScene('BotonStart', 'Menu');
  await backKeyOnTheMenu();
  await new Promise((r) => setTimeout(r, 500));
  if ((await screen()).ad) await page.keyboard.press('Escape'); // the exit panel's interstitial
  await waitForScreen((s) => !s.ad && findButton(s, /^Salir$/), 'the exit panel without its ad');
  await tapUntilScene('Salir', 'Titulo');
  assert.strictEqual(await page.evaluate(() => Module.citydriveExitCode), undefined, 'the run did not end');
  await page.waitForFunction(() => /Quit: the page cannot close itself/.test(Module.citydriveLog()), { timeout: 10000 });
  await openPage(); // the next test starts from the title
});

test('taps go from the title through the menu to the garage, where a video bonus pays coins that a reload keeps', async () => {
  let s = await toGarage();
  // Taps during the title's fade are honoured, so the garage may show while the fade still darkens it.
  await new Promise((r) => setTimeout(r, 2500));
  assertRealPicture(await shot('garage'), 'the garage');
  const before = coins(await waitForScreen((s) => !Number.isNaN(coins(s)), 'the coin balance'));
  // The rewarded video loads in a moment and plays to its end; its reward is the bonus.
  await new Promise((r) => setTimeout(r, 3000));
  s = await waitForScreen((s) => findButton(s, /^BotonBonificado$/), 'the video bonus button');
  await tap(await toPage(findButton(s, /^BotonBonificado$/).box));
  s = await waitForScreen((s) => coins(s) > before, 'the video bonus to be paid', 60000);
  const earned = coins(s);
  // Written to the browser's storage after the commit; then the page starts over.
  await page.waitForFunction(() => (Module.citydriveSaveWrites || 0) > 0, { timeout: 10000 });
  await new Promise((r) => setTimeout(r, 1000));
  await openPage();
  s = await toGarage();
  s = await waitForScreen((s) => !Number.isNaN(coins(s)), 'the coin balance after the reload');
  assert.equal(coins(s), earned, 'the coin balance after the reload');
});

test('from the garage through loading to the city, where a touch drive moves the car', async () => {
  // The previous test left the page in the garage.
  await tapUntilScene('IrALaCiudad', 'Loading');
  let s = await waitForScreen((s) => s.scene === 'Ciudad' && s.pads && element(s, 'Velocidad'), 'the city with its touch pads', 120000);
  // The city shows a full-screen test interstitial two seconds in, for five seconds; it closes by itself.
  await new Promise((r) => setTimeout(r, 9000));
  assertRealPicture(await shot('city'), 'the city');
  const unplayable = (await gameLog()).split('\n').filter((line) => /cannot be played/.test(line));
  assert.deepEqual(unplayable, [], 'every sound of the city (its Ogg Vorbis music and ambience) plays');
  const throttle = await toPage(s.pads.throttle);
  const steer = await toPage(s.pads.steering);
  // Two fingers at once: the throttle held, the steering pad a little to the right.
  const right = { x: steer.x + 10, y: steer.y };
  await touch('touchStart', [{ ...throttle, id: 1 }]);
  await touch('touchStart', [{ ...throttle, id: 1 }, { ...right, id: 2 }]);
  let fastest = 0;
  const end = Date.now() + 6000;
  while (Date.now() < end) {
    s = await screen();
    fastest = Math.max(fastest, parseInt(element(s, 'Velocidad').text, 10) || 0);
    await touch('touchMove', [{ ...throttle, id: 1 }, { ...right, id: 2 }]);
    await new Promise((r) => setTimeout(r, 200));
  }
  await touch('touchEnd', []);
  await shot('city-driving');
  assert.ok(fastest > 0, `the speed readout stayed at ${element(s, 'Velocidad').text}`);
});

// What the touch driver needs of the page: the screen, boxes in CSS pixels, taps and fingers.
function touchGame() {
  return {
    screen,
    tap,
    thumbs: new Thumbs(cdp),
    toPage: async (box) => {
      const ratio = await page.evaluate(() => Module.canvas.width / Module.canvas.getBoundingClientRect().width);
      return { ...(await toPage(box)), halfWidth: box[2] / 2 / ratio };
    },
  };
}

const cityRoads = () => new RoadMap(path.join(__dirname, '..', '..', 'content', 'scenes', 'city_roads.json'));
const zoneNamed = (s, name) => s.missions.zones.find((z) => z.name === name);
const elapsed = (t0) => `${((Date.now() - t0) / 1000).toFixed(1)} s`;

// The drive, the acceptance and the objectives of the open mission zone the car reaches first
// along the streets; returns the screen once the reward is paid.
async function playNearestMission(game, roads, log) {
  let s = await screen();
  const { at, forward } = s.player;
  const distance = (z) => roads.drivingDistance(at, forward, z.at);
  const zone = s.missions.zones.filter((z) => !z.accepted).sort((a, b) => distance(a) - distance(b))[0];
  assert.ok(zone, `no open mission zone in ${JSON.stringify(s.missions)}`);
  log(`mission ${zone.number}: its zone at (${zone.at}), ${distance(zone).toFixed(0)} m along the streets`);
  const accept = new RegExp(`^BotonMision${zone.number}$`);
  await driveTo(game, roads, zone.at, {
    stopAtEnd: true, log, timeout: 90000,
    arrived: (s) => findButton(s, accept) && Math.abs(s.player.speed) < 1,
  });
  await stop(game);
  s = await screen();
  await tap(await toPage(findButton(s, accept).box));
  s = await waitForScreen((s) => zoneNamed(s, zone.name)?.accepted, `mission ${zone.number} accepted`, 10000);
  const before = coins(s);
  log(`accepted; the countdown shows ${element(s, 'CuentaAtras')?.text || '(none)'}`);
  // One objective, or a first that leads on to a second: each is driven to until it goes.
  let countdown = '';
  while (!(coins(s) > before)) {
    const goal = s.missions.objectives[0];
    assert.ok(goal, `mission ${zone.number} has no objective to drive to; ${JSON.stringify(s.missions)}`);
    log(`objective ${goal.name} at (${goal.at})`);
    s = await driveTo(game, roads, goal.at, {
      log, timeout: 120000,
      arrived: (s) => {
        countdown = element(s, 'CuentaAtras')?.text || countdown;
        return coins(s) > before || !s.missions.objectives.some((o) => o.name === goal.name);
      },
    });
    log(`at ${goal.name} with ${countdown || '(untimed)'} s left on the countdown`);
    if (!(coins(s) > before)) s = await waitForScreen((s) => coins(s) > before || s.missions.objectives.length > 0,
      'the next objective or the reward', 10000);
  }
  await game.thumbs.liftAll();
  return { zone, paid: coins(s) - before, screen: s };
}

test('by touch alone from the title through the city to a completed mission, whose record and reward a reload keeps', async () => {
  const t0 = Date.now();
  const log = (line) => console.log(`# ${elapsed(t0)}: ${line}`);
  // A phone of pixel ratio 1: a quarter of the pixels, so SwiftShader draws the city about twice as
  // often and the touch events (answered after the page's frames) come back in time to steer.
  await page.setViewport({ ...phone, deviceScaleFactor: 1 });
  await openPage();
  await toGarage();
  await tapUntilScene('IrALaCiudad', 'Loading');
  await waitForScreen((s) => s.scene === 'Ciudad' && s.pads && s.player && s.missions, 'the city with its touch pads', 120000);
  log('in the city');
  const game = touchGame();
  let { zone, paid, screen: s } = await playNearestMission(game, cityRoads(), log);
  const balance = coins(s);
  log(`mission ${zone.number} completed, ${paid} coins paid (balance ${balance})`);
  assert.ok(paid > 0, 'the mission paid its reward');
  await shot('city-mission-completed');
  // The record and the coins are written to the browser's storage after the commit that paid (its
  // frame has started the write by now).
  await new Promise((r) => setTimeout(r, 1000));
  await page.waitForFunction(() => !Module.citydriveSaveBusy(), { timeout: 15000 });
  s = await openPageIn('Ciudad');
  s = await waitForScreen((s) => s.missions && !Number.isNaN(coins(s)), 'the city after the reload', 60000);
  log('reloaded into the city');
  assert.equal(coins(s), balance, 'the coin balance after the reload');
  assert.equal(zoneNamed(s, zone.name), undefined, `mission ${zone.number}'s zone is gone after the reload (recorded as done)`);
  assert.ok(s.missions.zones.length > 0, 'the other missions are still offered');
  await page.setViewport(phone);
});

test('a damaged saved game in the browser\'s storage is kept aside and the game goes on', async () => {
  await openPage();
  const before = await page.evaluate(() => Module.FS.readdir('/save'));
  assert.ok(before.includes('save.sqlite'), `the saved game is in the browser's storage: ${before}`);
  // Garbage over the saved game, written to IndexedDB; then the page starts over and reads it.
  await page.evaluate(() => new Promise((resolve, reject) => {
    Module.FS.writeFile('/save/save.sqlite', 'this is not a saved game '.repeat(400));
    Module.FS.syncfs(false, (err) => (err ? reject(String(err)) : resolve()));
  }));
  await openPage();
  const after = await page.evaluate(() => Module.FS.readdir('/save'));
  assert.ok(after.some((f) => /^save\.sqlite\.corrupt-/.test(f)), `the damaged file is kept aside: ${after}`);
  await toGarage();
  assert.ok(!Number.isNaN(coins(await waitForScreen((s) => !Number.isNaN(coins(s)), 'the coin balance'))),
    'the garage shows a balance');
  // The game goes on from its backup and saves again: the new file is a sound one.
  const header = await page.evaluate(() => String.fromCharCode(...Module.FS.readFile('/save/save.sqlite').slice(0, 15)));
  assert.equal(header, 'SQLite format 3');
});

// A desktop-sized page in a profile of its own: the phone's page, still open, holds the saved game
// of this one (one tab at a time plays it).
async function desktopPage() {
  const desk = await (await browser.createBrowserContext()).newPage();
  await desk.setViewport({ width: 960, height: 540 });
  return desk;
}

// A gamepad on a desktop browser: SDL reads the browser's Gamepad API, so a page whose
// navigator.getGamepads() holds a standard-mapped pad (set before the game starts) has one plugged
// in. Its right trigger drives the car on, its left stick turns it.
test('a desktop browser\'s gamepad drives the car', async () => {
  const desk = await desktopPage();
  desk.on('console', (m) => { if (isError(m)) consoleErrors.push(`(gamepad page) ${m.text()}`); });
  desk.on('pageerror', (e) => consoleErrors.push(`(gamepad page) ${e}`));
  await desk.evaluateOnNewDocument(() => {
    const button = () => ({ pressed: false, touched: false, value: 0 });
    window.testPad = { id: 'Test pad (standard mapping)', index: 0, connected: true, mapping: 'standard', timestamp: 1,
      axes: [0, 0, 0, 0], buttons: Array.from({ length: 17 }, button) };
    navigator.getGamepads = () => [window.testPad, null, null, null];
  });
  const deskScreen = () => desk.evaluate(() => (window.Module && Module.citydriveLoop ? Module.citydriveScreen() : null));
  const waitDesk = async (what, description, timeout = 60000) => {
    const end = Date.now() + timeout;
    let last = null;
    while (Date.now() < end) {
      last = await deskScreen().catch(() => null);
      if (last && what(last)) return last;
      await new Promise((r) => setTimeout(r, 200));
    }
    throw new Error(`waited ${timeout / 1000} s for ${description}; the screen was ${JSON.stringify(last)?.slice(0, 400)}`);
  };
  try {
    const url = new URL(page_url);
    url.searchParams.set('scene', 'Ciudad');
    await desk.goto(url.href, { waitUntil: 'load' });
    let s = await waitDesk((s) => s.scene === 'Ciudad' && s.player, 'the city', 120000);
    assert.equal(s.pads, undefined, 'no touch pads on a desktop browser');
    const start = s.player.forward;
    await desk.evaluate(() => { testPad.buttons[7] = { pressed: true, touched: true, value: 1 }; testPad.axes[0] = 1; testPad.timestamp++; });
    s = await waitDesk((s) => s.player.speed > 2, 'the car to move on the right trigger', 30000);
    // x east, z north: the right of a heading (x, z) is (z, -x).
    s = await waitDesk((s) => s.player.forward[0] * start[1] - s.player.forward[1] * start[0] > 0.2,
      'the car to turn right on the left stick', 30000);
  } finally {
    await desk.browserContext().close();
  }
});

// Links open in a new tab through window.open, only http(s) ones: the page's window.open is
// replaced (before the game starts) by one that records what it was asked. The menu's promotional
// button opens the page links.json names; links of other schemes the game's opener refuses.
test('a link opens in a new tab through window.open, and only an http(s) one', async () => {
  const desk = await desktopPage();
  desk.on('console', (m) => { if (isError(m)) consoleErrors.push(`(link page) ${m.text()}`); });
  desk.on('pageerror', (e) => consoleErrors.push(`(link page) ${e}`));
  await desk.evaluateOnNewDocument(() => {
    window.openedLinks = [];
    window.open = (url, target, features) => { window.openedLinks.push({ url: String(url), target, features }); return null; };
  });
  const deskScreen = () => desk.evaluate(() => (window.Module && Module.citydriveLoop ? Module.citydriveScreen() : null));
  const opened = () => desk.evaluate(() => window.openedLinks);
  const links = JSON.parse(fs.readFileSync(path.join(__dirname, '..', '..', 'content', 'config', 'links.json'), 'utf8'));
  const clickButton = async (pattern, description) => {
    const end = Date.now() + 60000;
    let s = null;
    while (!(s && findButton(s, pattern)) && Date.now() < end) {
      await new Promise((r) => setTimeout(r, 200));
      s = await deskScreen().catch(() => null);
    }
    assert.ok(s && findButton(s, pattern), `a button ${description}; the screen was ${JSON.stringify(s)?.slice(0, 400)}`);
    const at = await desk.evaluate((box) => {
      const r = Module.canvas.getBoundingClientRect(), ratio = Module.canvas.width / r.width;
      return { x: r.x + (box[0] + box[2] / 2) / ratio, y: r.y + (box[1] + box[3] / 2) / ratio };
    }, findButton(s, pattern).box);
    await desk.mouse.click(at.x, at.y, { delay: 80 });
  };
  try {
    await desk.goto(page_url, { waitUntil: 'load' });
    await clickButton(/^BotonStart$/, 'to start');
    await clickButton(/CLICK HERE/, 'of the promotional link on the menu');
    await desk.waitForFunction(() => window.openedLinks.length > 0, { timeout: 10000 });
    assert.deepEqual(await opened(), [{ url: links.promotional_page, target: '_blank', features: 'noopener' }]);

    const cases = [
      ['https://citydrive.example/a?b=1#c', true],
      ['HTTP://citydrive.example/', true],
      ['javascript:alert(1)', false],
      ['file:///etc/passwd', false],
      ['data:text/html,<p>hi</p>', false],
      ['ftp://citydrive.example/', false],
      ['https://', false],
      ['https://citydrive.example/with space', false],
      ['', false],
    ];
    for (const [url, opens] of cases) {
      const before = (await opened()).length;
      const answer = await desk.evaluate((u) => Module.citydriveOpenLink(u), url);
      const now = await opened();
      assert.equal(answer, opens, `the game's answer for '${url}'`);
      assert.deepEqual(now.slice(before).map((o) => o.url), opens ? [url] : [], `window.open for '${url}'`);
    }
  } finally {
    await desk.browserContext().close();
  }
});

test('the console showed no error', () => {
  assert.deepEqual(consoleErrors, []);
});
