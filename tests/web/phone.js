// A phone for the browser tests: Debian's chromium started headless, and a page of the game seen as
// a phone player's (touch only) with what the tests read of it: the game's screen, its buttons in CSS
// pixels, taps and fingers through CDP, the time to the title's first picture.
'use strict';
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const phoneLandscape = { width: 915, height: 412, deviceScaleFactor: 2.6, isMobile: true, hasTouch: true, isLandscape: true };
const phonePortrait = { width: 412, height: 915, deviceScaleFactor: 2.6, isMobile: true, hasTouch: true, isLandscape: false };
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function chromiumOnPath() {
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch { /* next */ }
  }
  throw new Error('no chromium on PATH: scripts/web installs Debian\'s chromium');
}

// The command line of a headless chromium drawing WebGL with SwiftShader, on its own profile folder.
function chromiumArgs(profile, extra = []) {
  const args = [
    '--headless=new', '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--no-first-run', '--disable-quic', `--user-data-dir=${profile}`,
    '--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--ignore-gpu-blocklist', ...extra,
  ];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox'); // chromium's sandbox refuses root
  return args;
}

// A browser on a fresh profile; close() ends it and removes the profile.
async function launchPhoneBrowser(extraArgs = []) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'citydrive-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: chromiumOnPath(), headless: true, args: chromiumArgs(profile, extraArgs),
    defaultViewport: phoneLandscape, protocolTimeout: 120000,
  });
  return {
    browser,
    close: async () => { await browser.close(); fs.rmSync(profile, { recursive: true, force: true }); },
  };
}

function findButton(s, pattern) {
  return s && s.elements && s.elements.find((e) => e.button && (pattern.test(e.name) || pattern.test(e.text || '')));
}

function coins(s) {
  const label = s && s.elements && s.elements.find((e) => e.name === 'Dinero');
  return label ? parseInt(label.text, 10) : NaN;
}

// What the game on the page shows (its screen probe), or null before its first frame.
function gameScreen(page) {
  return page.evaluate(() => (window.Module && Module.citydriveLoop ? Module.citydriveScreen() : null));
}

// Waits until the game's screen satisfies what; returns that screen.
async function waitForGameScreen(page, what, description, timeout = 60000) {
  const end = Date.now() + timeout;
  let last = null;
  while (Date.now() < end) {
    last = await gameScreen(page).catch(() => null);
    if (last && what(last)) return last;
    await sleep(100);
  }
  throw new Error(`waited ${timeout / 1000} s for ${description}; the screen was ${JSON.stringify(last)?.slice(0, 400)}`);
}

class PhonePage {
  // `errors` collects what the page's console says of errors, named by `label`.
  static async open(browser, errors, label, viewport = phoneLandscape) {
    const page = await browser.newPage();
    await page.setViewport(viewport);
    page.on('console', (m) => { if (m.type() === 'error') errors.push(`(${label}) ${m.text()}`); });
    page.on('pageerror', (e) => errors.push(`(${label}) ${e}`));
    page.on('error', (e) => errors.push(`(${label}) the page crashed: ${e}`));
    return new PhonePage(page, await page.createCDPSession());
  }

  constructor(page, cdp) {
    this.page = page;
    this.cdp = cdp;
  }

  screen() {
    return gameScreen(this.page);
  }

  waitForScreen(what, description, timeout = 60000) {
    return waitForGameScreen(this.page, what, description, timeout);
  }

  // Navigates and waits for the game's first frame; the milliseconds it took.
  async firstPicture(url, timeout = 120000) {
    const t0 = Date.now();
    await this.page.goto(url, { waitUntil: 'domcontentloaded', timeout });
    await this.page.waitForFunction(() => window.Module && Module.citydriveLoop, { timeout, polling: 'raf' });
    return Date.now() - t0;
  }

  // The centre, in CSS pixels, of a box the game gives in canvas pixels.
  async toPage(box) {
    return this.page.evaluate((b) => {
      const r = Module.canvas.getBoundingClientRect(), ratio = Module.canvas.width / r.width;
      return { x: r.x + (b[0] + b[2] / 2) / ratio, y: r.y + (b[1] + b[3] / 2) / ratio };
    }, box);
  }

  // A tap is on the tab in front (a tab behind draws no frames and takes no touches).
  async tap(point) {
    await this.page.bringToFront();
    const touch = (type, points) => this.cdp.send('Input.dispatchTouchEvent', {
      type, touchPoints: points.map((p) => ({ x: p.x, y: p.y, id: 1, radiusX: 4, radiusY: 4, force: 1 })),
    });
    await touch('touchStart', [point]);
    await sleep(120);
    await touch('touchEnd', []);
  }

  // Taps the page's own element (not the game's) that matches selector.
  async tapElement(selector) {
    const box = await this.page.$eval(selector, (e) => { const r = e.getBoundingClientRect(); return { x: r.x + r.width / 2, y: r.y + r.height / 2 }; });
    await this.tap(box);
  }

  // Taps the game's button of that name until the game shows nextScene (a fade may swallow a tap).
  async tapUntilScene(name, nextScene) {
    const pattern = new RegExp(`^${name}$`);
    for (let attempt = 0; attempt < 5; attempt++) {
      const s = await this.waitForScreen((s) => findButton(s, pattern), `the button ${name}`);
      await this.tap(await this.toPage(findButton(s, pattern).box));
      try {
        return await this.waitForScreen((s) => s.scene === nextScene, `the scene ${nextScene}`, 8000);
      } catch { /* the tap went nowhere: again */ }
    }
    throw new Error(`tapping ${name} never led to ${nextScene}`);
  }

  async toGarage() {
    await this.tapUntilScene('BotonStart', 'Menu');
    await this.tapUntilScene('Jugar', 'MenuMejoras');
    return this.waitForScreen((s) => !Number.isNaN(coins(s)), 'the coin balance');
  }

  // In the garage: plays the rewarded video to its end; the balance once it has paid and been written.
  async earnVideoBonus() {
    const before = coins(await this.waitForScreen((s) => !Number.isNaN(coins(s)), 'the coin balance'));
    await sleep(3000); // the video loads in a moment
    const s = await this.waitForScreen((s) => findButton(s, /^BotonBonificado$/), 'the video bonus button');
    await this.tap(await this.toPage(findButton(s, /^BotonBonificado$/).box));
    const paid = coins(await this.waitForScreen((s) => coins(s) > before, 'the video bonus to be paid', 60000));
    await sleep(500); // the commit's frame has asked for the write by now
    await this.page.waitForFunction(() => !Module.citydriveSaveBusy(), { timeout: 15000, polling: 200 });
    return paid;
  }

  gameLog() {
    return this.page.evaluate(() => Module.citydriveLog());
  }
}

module.exports = {
  phoneLandscape, phonePortrait, sleep, chromiumOnPath, chromiumArgs, launchPhoneBrowser, findButton, coins,
  gameScreen, waitForGameScreen, PhonePage,
};
