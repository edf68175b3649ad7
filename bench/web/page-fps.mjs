// Frames per second of the page while a finger holds the train on, on a phone's viewport (390 x
// 844 CSS px, touch), at CPU throttle 1 and 4 and pixel ratio 1 and 3, beside a bare emscripten
// WebGL2 page that draws a comparable frame (bench/web/bare_frame.c). Headless Chromium draws
// WebGL2 through SwiftShader, as in the browser tests. Usage: node bench/web/page-fps.mjs
// [seconds per measure], after scripts/web --build-only.
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, statSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { serve, launch, waitFor, siteDir } from "../../tests/web/harness.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const bareDir = path.resolve(here, "../../build/web-bare-frame");
const seconds = Number(process.argv[2] ?? 6);

const barePage = path.join(bareDir, "index.html");
const stale = !existsSync(barePage) ||
  [path.join(here, "bare_frame.c"), path.join(here, "bare_context.h"),
   path.resolve(here, "../../src/app/web/shell.html")].some(
    (source) => statSync(source).mtimeMs > statSync(barePage).mtimeMs);
if (stale) {
  mkdirSync(bareDir, { recursive: true });
  execFileSync("emcc", [path.join(here, "bare_frame.c"), "-O3", "-sMIN_WEBGL_VERSION=2",
                        "-sMAX_WEBGL_VERSION=2", "-sENVIRONMENT=web", "-sMINIFY_HTML=0",
                        "-sEXPORTED_RUNTIME_METHODS=addRunDependency,removeRunDependency",
                        "--shell-file", path.resolve(here, "../../src/app/web/shell.html"),
                        "-o", barePage],
               { stdio: "inherit", env: { ...process.env, NODE_PATH: "/usr/share/nodejs" } });
}

/** Counts the page's animation frames over `ms` of its own clock. */
async function framesPerSecond(page, ms) {
  return page.evaluate((span) => new Promise((resolve) => {
    let frames = 0;
    const begin = performance.now();
    const tick = (now) => {
      ++frames;
      if (now - begin < span) requestAnimationFrame(tick);
      else resolve((frames - 1) * 1000 / (now - begin));
    };
    requestAnimationFrame(tick);
  }), ms);
}

/** A phone page at `ratio` with the CPU slowed `throttle` times, on `url`, ready to measure. */
async function openPage(browser, url, ratio, throttle) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  page.setDefaultTimeout(300000);
  await page.setViewport({ width: 390, height: 844, deviceScaleFactor: ratio, isMobile: true,
                           hasTouch: true });
  const cdp = await page.createCDPSession();
  await page.goto(url);
  return { context, page, cdp, throttle: () => cdp.send("Emulation.setCPUThrottlingRate",
                                                         { rate: throttle }) };
}

const game = await serve(siteDir);
const bare = await serve(bareDir);
const chromium = await launch();
const rows = [];
try {
  for (const throttle of [1, 4]) {
    for (const ratio of [1, 3]) {
      const g = await openPage(chromium.browser, game.url, ratio, throttle);
      await waitFor("the game", () => g.page.evaluate(() => "loopline" in window), 120000);
      await g.page.evaluate(() => loopline.run("click AgreementOn\nwait 1.5\n"));
      await g.throttle();
      // A finger held on the open view, as a player drives.
      const at = await g.page.evaluate(() => ({ x: innerWidth / 2, y: innerHeight * 0.78 }));
      await g.cdp.send("Input.dispatchTouchEvent",
                       { type: "touchStart", touchPoints: [{ x: at.x, y: at.y, id: 1 }] });
      await framesPerSecond(g.page, 2000);  // the view's scale settles
      const gameFps = await framesPerSecond(g.page, seconds * 1000);
      const view = await g.page.evaluate(() => loopline.view());
      await g.cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
      const dump = await g.page.evaluate(() => loopline.dump());
      await g.context.close();

      const b = await openPage(chromium.browser, bare.url, ratio, throttle);
      await waitFor("the bare page", () => b.page.evaluate(
        () => performance.getEntriesByName("loopline-first-frame").length > 0), 120000);
      await b.throttle();
      await framesPerSecond(b.page, 2000);
      const bareFps = await framesPerSecond(b.page, seconds * 1000);
      await b.context.close();
      rows.push({ throttle, ratio, gameFps, bareFps, distance: dump.train.distance, view });
      const drawn = `view at ${Math.round(view.scale * 100)}%` +
                    (view.multisampled ? ", 4x samples" : "") +
                    (view.shadows_every_frame ? "" : ", shadows every other frame");
      console.log(`throttle ${throttle}x, pixel ratio ${ratio}: page ${gameFps.toFixed(1)} fps,` +
                  ` bare page ${bareFps.toFixed(1)} fps (${drawn}; the train drove to` +
                  ` ${dump.train.distance.toFixed(0)})`);
    }
  }
} finally {
  await chromium.close();
  game.stop();
  bare.stop();
}
