// From navigation to the first drawn frame: the game (build/web) against a bare page built with
// the same toolchain that makes a WebGL2 context and clears one frame, alternating in one
// Chromium run, each load in a fresh context (empty cache). The game's first frame is the loading
// card; the time to its first frame of the built world (the consent screen) is reported beside
// it. Usage: node bench/web/first-frame.mjs [runs], after scripts/web --build-only.
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, statSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { serve, launch, waitFor, siteDir } from "../../tests/web/harness.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const bareDir = path.resolve(here, "../../build/web-bare");
const runs = Number(process.argv[2] ?? 9);

const barePage = path.join(bareDir, "index.html");
// Made again whenever its source or the page's shell changed.
const stale = !existsSync(barePage) ||
  [path.join(here, "bare_page.c"), path.join(here, "bare_context.h"),
   path.resolve(here, "../../src/app/web/shell.html")].some(
    (source) => statSync(source).mtimeMs > statSync(barePage).mtimeMs);
if (stale) {
  mkdirSync(bareDir, { recursive: true });
  execFileSync("emcc", [path.join(here, "bare_page.c"), "-O3", "-sMIN_WEBGL_VERSION=2",
                        "-sMAX_WEBGL_VERSION=2", "-sENVIRONMENT=web", "-sMINIFY_HTML=0",
                        // The game's page, so both start the same way.
                        "-sEXPORTED_RUNTIME_METHODS=addRunDependency,removeRunDependency",
                        "--shell-file", path.resolve(here, "../../src/app/web/shell.html"),
                        "-o", path.join(bareDir, "index.html")],
               { stdio: "inherit", env: { ...process.env, NODE_PATH: "/usr/share/nodejs" } });
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const game = await serve(siteDir);
const bare = await serve(bareDir);
const chromium = await launch();
const times = { game: [], bare: [], screen: [] };
const markTime = (page, name) => page.evaluate(
  (mark) => performance.getEntriesByName(mark)[0]?.startTime ?? null, name);
try {
  for (let i = 0; i < runs; ++i) {
    // In the order A B B A, so that neither page always loads right after the other.
    const order = [["game", game], ["bare", bare]];
    for (const [name, server] of i % 2 ? order.reverse() : order) {
      const context = await chromium.browser.createBrowserContext();
      const page = await context.newPage();
      await page.setViewport({ width: 360, height: 640, deviceScaleFactor: 2, isMobile: true,
                               hasTouch: true });
      await page.goto(server.url);
      await waitFor("the first frame", async () => (await markTime(page, "loopline-first-frame")) !== null);
      times[name].push(await markTime(page, "loopline-first-frame"));
      if (name === "game") {
        await waitFor("the first screen", async () => (await markTime(page, "loopline-first-screen")) !== null);
        times.screen.push(await markTime(page, "loopline-first-screen"));
      }
      await context.close();
    }
  }
} finally {
  await chromium.close();
  game.stop();
  bare.stop();
}
const ratio = median(times.game) / median(times.bare);
console.log(`navigation to first frame over ${runs} runs: game median ${median(times.game).toFixed(0)} ms` +
            ` [${times.game.map((t) => t.toFixed(0)).join(" ")}], bare page median` +
            ` ${median(times.bare).toFixed(0)} ms [${times.bare.map((t) => t.toFixed(0)).join(" ")}],` +
            ` ratio ${ratio.toFixed(2)} (limit 2)`);
console.log(`the game's first frame of the built world (the consent screen): median` +
            ` ${median(times.screen).toFixed(0)} ms [${times.screen.map((t) => t.toFixed(0)).join(" ")}],` +
            ` ${(median(times.screen) / median(times.bare)).toFixed(2)} times the bare page`);
