// Figures of the web build in headless chromium (SwiftShader), against the page served on 127.0.0.1
// (CITYDRIVE_PAGE): the time from navigation to the first frame of the title, and the city's frame
// time (median, 95th and 99th percentile of the browser's frame intervals over 15 s) at 1280×720 and
// on a phone in landscape (915×412 CSS px at pixel ratio 2.6), one after the other in one run.
// A measurement, not a test: it prints figures and fails only when the page does not get there.
'use strict';
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function main() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'citydrive-chromium-'));
  const args = ['--headless=new', '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--no-first-run', '--disable-quic', `--user-data-dir=${profile}`, '--enable-unsafe-swiftshader', '--use-angle=swiftshader'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const executablePath = execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
  const browser = await puppeteer.launch({ executablePath, headless: true, args, defaultViewport: { width: 1280, height: 720 } });
  try {
    const desk = await cityFrames(browser, { width: 1280, height: 720 }, '1280x720', true);
    const phone = await cityFrames(browser, { width: 915, height: 412, deviceScaleFactor: 2.6, isMobile: true, hasTouch: true,
      isLandscape: true }, 'phone 915x412 at 2.6');
    console.log(`phone ÷ 1280x720: median ${(phone.median / desk.median).toFixed(2)}, 95th ${(phone.p95 / desk.p95).toFixed(2)}, ` +
                `99th ${(phone.p99 / desk.p99).toFixed(2)}`);
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

// The title to the city by clicks (taps on a touch screen), then the city's frame intervals.
async function cityFrames(browser, viewport, what, timeTheTitle = false) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  try {
    const screen = () => page.evaluate(() => (window.Module && Module.citydriveLoop ? Module.citydriveScreen() : null));
    async function click(name, nextScene) {
      for (let attempt = 0; attempt < 5; attempt++) {
        let button;
        for (let i = 0; i < 600 && !button; i++) {
          const s = await screen();
          button = s && s.elements.find((e) => e.button && e.name === name);
          if (!button) await sleep(100);
        }
        if (!button) break;
        const ratio = await page.evaluate(() => Module.canvas.width / Module.canvas.getBoundingClientRect().width);
        const x = (button.box[0] + button.box[2] / 2) / ratio, y = (button.box[1] + button.box[3] / 2) / ratio;
        if (viewport.hasTouch) await page.touchscreen.tap(x, y);
        else await page.mouse.click(x, y, { delay: 100 });
        for (let i = 0; i < 80; i++) {
          if ((await screen()).scene === nextScene) return;
          await sleep(100);
        }
      }
      throw new Error(`clicking ${name} did not lead to ${nextScene}`);
    }

    const start = Date.now();
    await page.goto(process.env.CITYDRIVE_PAGE);
    // The first animation frame after main handed its loop to the page: the title's first frame.
    await page.waitForFunction(() => window.Module && Module.citydriveLoop, { timeout: 120000, polling: 'raf' });
    if (timeTheTitle) console.log(`navigation to the title's first frame: ${Date.now() - start} ms`);
    await click('BotonStart', 'Menu');
    await click('Jugar', 'MenuMejoras');
    await click('IrALaCiudad', 'Loading');
    for (let i = 0; i < 1200 && (await screen()).scene !== 'Ciudad'; i++) await sleep(100);
    await sleep(10000); // past the city's interstitial
    const intervals = await page.evaluate(() => new Promise((done) => {
      const t = [];
      let last = 0;
      const end = performance.now() + 15000;
      requestAnimationFrame(function step(now) {
        if (last) t.push(now - last);
        last = now;
        if (now < end) requestAnimationFrame(step); else done(t);
      });
    }));
    intervals.sort((a, b) => a - b);
    const at = (q) => intervals[Math.min(intervals.length - 1, Math.floor(q * intervals.length))];
    const scale = (await screen()).renderScale;
    console.log(`city frame time, ${what}, over ${intervals.length} frames: median ${at(0.5).toFixed(1)} ms, ` +
                `95th ${at(0.95).toFixed(1)} ms, 99th ${at(0.99).toFixed(1)} ms` + (scale ? `; render scale ${scale.toFixed(2)}` : ''));
    return { median: at(0.5), p95: at(0.95), p99: at(0.99) };
  } finally {
    await page.close();
  }
}

main().catch((e) => { console.error(`web: ${e.message}`); process.exit(1); });
