// Figures of the web build in headless chromium (SwiftShader) at 1280×720, against the page served
// on 127.0.0.1 (CITYDRIVE_PAGE): the time from navigation to the first frame of the title, and the
// city's frame time (median, 95th and 99th percentile of the browser's frame intervals over 15 s).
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
    const page = await browser.newPage();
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
        await page.mouse.click(button.box[0] + button.box[2] / 2, button.box[1] + button.box[3] / 2, { delay: 100 });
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
    console.log(`navigation to the title's first frame: ${Date.now() - start} ms`);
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
    const at = (q) => intervals[Math.min(intervals.length - 1, Math.floor(q * intervals.length))].toFixed(1);
    console.log(`city frame time at 1280x720 over ${intervals.length} frames: median ${at(0.5)} ms, 95th ${at(0.95)} ms, 99th ${at(0.99)} ms`);
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

main().catch((e) => { console.error(`web: ${e.message}`); process.exit(1); });
