// What every browser test needs: the built page served on 127.0.0.1 by a server of its own, and
// Debian's Chromium, headless with WebGL2 through SwiftShader, on a fresh profile.
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync, existsSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import puppeteer from "puppeteer-core";
import { PNG } from "pngjs";

const here = path.dirname(fileURLToPath(import.meta.url));
export const siteDir = process.env.LOOPLINE_WEB_SITE ?? path.resolve(here, "../../build/web");
const chromium = process.env.LOOPLINE_CHROMIUM ?? "/usr/bin/chromium";

/** Serves the site on a free port of 127.0.0.1; resolves to { url, stop }. */
export function serve() {
  if (!existsSync(path.join(siteDir, "index.html")))
    throw new Error(`${siteDir} has no index.html: build it with scripts/web --build-only`);
  const server = spawn("python3", ["-u", "-m", "http.server", "0", "--bind", "127.0.0.1",
                                   "--directory", siteDir], { stdio: ["ignore", "pipe", "pipe"] });
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error("the web server did not start")), 10000);
    server.stdout.on("data", (chunk) => {
      const port = /port (\d+)/.exec(String(chunk));
      if (!port) return;
      clearTimeout(timer);
      resolve({ url: `http://127.0.0.1:${port[1]}/`, stop: () => server.kill() });
    });
    server.on("exit", (code) => reject(new Error(`the web server ended with ${code}`)));
  });
}

/** Starts Chromium on a new profile; resolves to { browser, profile, close }. */
export async function launch() {
  const profile = mkdtempSync(path.join(tmpdir(), "loopline-chromium-"));
  const browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    userDataDir: profile,
    args: ["--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
           "--no-first-run", "--no-default-browser-check"],
  });
  return {
    browser,
    profile,
    close: async () => {
      await browser.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

/** A phone-shaped page (360 x 640 CSS pixels at pixel ratio 2, touch) with its console kept. */
export async function phonePage(browser) {
  const page = await browser.newPage();
  await page.setViewport({ width: 360, height: 640, deviceScaleFactor: 2, isMobile: true,
                           hasTouch: true });
  page.consoleLines = [];
  page.on("console", (message) => page.consoleLines.push(message.text()));
  page.on("pageerror", (error) => page.consoleLines.push(`page error: ${error.message}`));
  return page;
}

/** The page as presented, decoded: { width, height, at(x, y) -> [r, g, b] } in image pixels. */
export async function screenshot(page) {
  const png = PNG.sync.read(Buffer.from(await page.screenshot({ type: "png" })));
  return {
    width: png.width,
    height: png.height,
    png,
    at(x, y) {
      const i = (Math.floor(y) * png.width + Math.floor(x)) * 4;
      return [png.data[i], png.data[i + 1], png.data[i + 2]];
    },
  };
}

/**
 * The share of pixels in a region, given as fractions of the image ({ x0, y0, x1, y1 }), for
 * which `test([r, g, b])` holds.
 */
export function share(shot, region, test) {
  let hits = 0;
  let all = 0;
  for (let y = region.y0 * shot.height; y < region.y1 * shot.height; y += 2) {
    for (let x = region.x0 * shot.width; x < region.x1 * shot.width; x += 2) {
      ++all;
      if (test(shot.at(x, y))) ++hits;
    }
  }
  return all === 0 ? 0 : hits / all;
}

/** Polls `condition` (an async function) until it holds; fails with `what` after `ms`. */
export async function waitFor(what, condition, ms = 30000) {
  const end = Date.now() + ms;
  for (;;) {
    if (await condition()) return;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 250));
  }
}
