// The web build laid out for a thumb, in headless chromium with a phone's screen in landscape
// (915×412 CSS px, pixel ratio 2.6, touch): on every screen from the title to the city's panels each
// control a finger can press (the promotional link and the test ads' pieces included) is at least
// 44×44 CSS px and 8 px clear of its neighbours; the driving pads show only while driving; a tap
// while the menu fades in is honoured.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { phoneLandscape: phone, sleep, launchPhoneBrowser, gameScreen, waitForGameScreen } = require('./phone');

const pageUrl = process.env.CITYDRIVE_PAGE;
const shots = process.env.CITYDRIVE_SHOTS || fs.mkdtempSync(path.join(os.tmpdir(), 'citydrive-web-shots-'));
const thumb = 44, gap = 8; // CSS px

let browser, page, cdp, closeBrowser;

before(async () => {
  ({ browser, close: closeBrowser } = await launchPhoneBrowser());
  page = await browser.newPage();
  cdp = await page.target().createCDPSession();
});

after(async () => {
  if (closeBrowser) await closeBrowser();
});

const screen = () => gameScreen(page);
const waitForScreen = (what, description, timeout) => waitForGameScreen(page, what, description, timeout);

// Canvas pixels per CSS pixel, and where the canvas sits on the page.
async function canvasFrame() {
  return page.evaluate(() => {
    const r = Module.canvas.getBoundingClientRect();
    return { ratio: Module.canvas.width / r.width, x: r.x, y: r.y };
  });
}

const centreOf = (box, f) => ({ x: f.x + (box[0] + box[2] / 2) / f.ratio, y: f.y + (box[1] + box[3] / 2) / f.ratio });

async function tap(point) {
  const at = [{ x: point.x, y: point.y, id: 0, radiusX: 4, radiusY: 4, force: 1 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: at });
  await sleep(100);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

const named = (s, name) => s.elements.find((e) => e.name === name && e.pressable);

async function tapControl(name, leadsTo) {
  const s = await waitForScreen((s) => named(s, name), `the control ${name}`);
  await tap(centreOf(named(s, name).box, await canvasFrame()));
  if (leadsTo) await waitForScreen(leadsTo, `what ${name} leads to`, 120000);
}

// Every control a finger can press on this screen, in CSS px: the canvases' and the immediate-mode
// buttons, the banner and a shown ad's close button.
function controlsOf(s, ratio) {
  const css = (b) => b.map((v) => v / ratio);
  if (s.ad) return [{ name: 'ad close', box: css(s.ad.close) }];
  const out = s.elements.filter((e) => e.pressable).map((e) => ({ name: e.name, box: css(e.box) }));
  if (s.banner) out.push({ name: 'ad banner', box: css(s.banner) });
  return out;
}

function apart(a, b) {
  const dx = Math.max(a[0] - (b[0] + b[2]), b[0] - (a[0] + a[2]));
  const dy = Math.max(a[1] - (b[1] + b[3]), b[1] - (a[1] + a[3]));
  return Math.max(dx, dy);
}

async function checkThumbLayout(what) {
  const s = await screen();
  const { ratio } = await canvasFrame();
  const controls = controlsOf(s, ratio);
  const faults = [];
  for (const [i, c] of controls.entries()) {
    if (c.box[2] < thumb - 0.5 || c.box[3] < thumb - 0.5) faults.push(`${c.name} is ${c.box[2].toFixed(0)}×${c.box[3].toFixed(0)}`);
    for (const d of controls.slice(i + 1)) {
      const g = apart(c.box, d.box);
      if (g < gap - 0.5) faults.push(`${c.name} and ${d.name} are ${g.toFixed(1)} px apart`);
    }
  }
  await page.screenshot({ path: path.join(shots, `phone_${what.replace(/\W+/g, '_')}.png`) });
  assert.deepEqual(faults, [], `${what} (${s.scene}), CSS px`);
  return s;
}

test('every screen from the title to the city\'s panels is laid out for a thumb; the pads show only while driving; a tap during the fade counts', async () => {
  await page.goto(pageUrl, { waitUntil: 'load' });
  let s = await waitForScreen((s) => s.scene === 'Titulo' && named(s, 'BotonStart'), 'the title with its start button', 120000);
  assert.ok(Math.abs(s.size[0] / phone.width - phone.deviceScaleFactor) < 0.05, `the canvas at the screen's pixels: ${s.size}`);
  s = await checkThumbLayout('title');
  assert.equal(s.pads, undefined, 'no pads on the title');

  // The menu fades in from black for two seconds; a tap on Play then is the player's, not the fade's.
  await tapControl('BotonStart', (s) => s.scene === 'Menu');
  await tapControl('Jugar');
  const tapped = Date.now();
  await waitForScreen((s) => s.scene === 'MenuMejoras', 'the garage after one tap during the fade', 10000);
  assert.ok(Date.now() - tapped < 10000);

  await sleep(2500); // the fade out ends over the garage
  s = await checkThumbLayout('garage');
  assert.equal(s.pads, undefined, 'no pads in the garage');
  await tapControl('VolverAlMenu', (s) => s.scene === 'Menu');
  await sleep(2500); // past the fade: the banner and the promotional link are there
  s = await checkThumbLayout('menu');
  assert.ok(s.elements.some((e) => e.pressable && /CLICK HERE/.test(e.text || '')), 'the promotional link is on the menu');
  assert.equal(s.pads, undefined, 'no pads in the menu');

  await tapControl('Jugar', (s) => s.scene === 'MenuMejoras');
  await tapControl('IrALaCiudad', (s) => s.scene === 'Loading' || s.scene === 'Ciudad');
  s = await screen();
  if (s.scene === 'Loading') {
    await checkThumbLayout('loading');
    assert.equal(s.pads, undefined, 'no pads on the loading screen');
  }
  // The city opens with an interstitial: its close button, then the HUD.
  s = await waitForScreen((s) => s.scene === 'Ciudad' && (s.ad || s.pads), 'the city', 120000);
  if (s.ad) {
    await checkThumbLayout('interstitial');
    assert.equal(s.pads, undefined, 'no pads under an ad');
    await tap(centreOf(s.ad.close, await canvasFrame()));
    s = await waitForScreen((s) => !s.ad && s.pads, 'the city after the ad');
  }
  await checkThumbLayout('city');

  for (const [opens, closes] of [['Pausar', 'Seguir'], ['BotonAjustes', 'CerrarAjustes']]) {
    await tapControl(opens, (s) => !s.pads);
    await checkThumbLayout(`city after ${opens}`);
    await tapControl(closes, (s) => s.pads);
  }
});
