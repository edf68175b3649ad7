// What every browser test needs: the built page served on 127.0.0.1 by a static server of its
// own, and Debian's Chromium, headless with WebGL2 through SwiftShader, on a fresh profile.
import { mkdtempSync, rmSync, existsSync, readdirSync, readFileSync } from "node:fs";
import { readFile, stat } from "node:fs/promises";
import http from "node:http";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

// The npm packages come from `scripts/web --for-tests`; without them every test says so.
async function npmPackage(name) {
  try {
    return await import(name);
  } catch (error) {
    throw new Error(`${name} is not installed in tests/web: run scripts/web --for-tests (${error})`);
  }
}
const puppeteer = (await npmPackage("puppeteer-core")).default;
const { PNG } = (await npmPackage("pngjs")).default;

const here = path.dirname(fileURLToPath(import.meta.url));
export const siteDir = process.env.LOOPLINE_WEB_SITE ?? path.resolve(here, "../../build/web");
const chromium = process.env.LOOPLINE_CHROMIUM ?? "/usr/bin/chromium";

const types = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".wasm": "application/wasm",
  ".data": "application/octet-stream", ".webmanifest": "application/manifest+json",
  ".png": "image/png",
};

/**
 * Serves the site (or another folder) on a free port of 127.0.0.1 as a plain static host does;
 * resolves to
 * { url, stop, served }, where `served` counts the bytes sent for each path.
 */
export async function serve(root = siteDir) {
  if (!existsSync(path.join(root, "index.html")))
    throw new Error(`${root} has no index.html: build it with scripts/web --for-tests`);
  const served = new Map();
  const server = http.createServer(async (request, response) => {
    const name = new URL(request.url, "http://host").pathname;
    const file = path.join(root, name.endsWith("/") ? name + "index.html" : name);
    if (!file.startsWith(root + path.sep) || request.method !== "GET") {
      response.writeHead(404).end();
      return;
    }
    try {
      const body = await readFile(file);
      served.set(name, (served.get(name) ?? 0) + body.length);
      response.writeHead(200, { "Content-Type": types[path.extname(file)] ??
                                                "application/octet-stream",
                                "Last-Modified": (await stat(file)).mtime.toUTCString() });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    served,
    stop: () => {
      server.close();
      server.closeAllConnections();
    },
  };
}

/**
 * Starts Chromium; resolves to { browser, profile, close, kill }. It runs on a new profile of its
 * own, which `close` deletes, unless `profile` names one to start on again, which it keeps.
 */
export async function launch({ profile } = {}) {
  const owned = profile === undefined;
  const folder = profile ?? mkdtempSync(path.join(tmpdir(), "loopline-chromium-"));
  const browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    userDataDir: folder,
    // A machine busy with other tests starts Chromium and answers its calls slowly.
    timeout: 120000,
    protocolTimeout: 300000,
    args: ["--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
           "--no-first-run", "--no-default-browser-check", "--disable-dev-shm-usage"],
  });
  return {
    browser,
    profile: folder,
    close: async () => {
      if (browser.connected) await browser.close();
      if (owned) rmSync(folder, { recursive: true, force: true });
    },
    // SIGKILL to every process of this Chromium (browser, renderers, GPU and storage services
    // share its process group), as a phone's system kills it; resolves once none is left.
    kill: async () => {
      const group = browser.process().pid;
      process.kill(-group, "SIGKILL");
      await waitFor("the killed Chromium to be gone", () => livingProcesses(group) === 0);
    },
  };
}

/**
 * The processes of a process group that still run; a dead one stays a zombie until its parent
 * or the system reaps it, which not every container's first process does.
 */
function livingProcesses(group) {
  let living = 0;
  for (const pid of readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
    let stat;
    try {
      stat = readFileSync(`/proc/${pid}/stat`, "utf8");
    } catch {
      continue;  // gone while listed
    }
    // "pid (name) state ppid pgrp ...": the name may hold spaces and parentheses.
    const [state, , pgrp] = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
    if (Number(pgrp) === group && state !== "Z") ++living;
  }
  return living;
}

/**
 * Real shapes of phones and one desktop, in CSS pixels at their pixel ratio: the view must draw
 * at each, letterboxed into 9:16 wherever the page is not of that shape.
 */
export const viewports = [
  { name: "360 x 640 at 2", width: 360, height: 640, deviceScaleFactor: 2, isMobile: true,
    hasTouch: true },
  { name: "390 x 844 at 3", width: 390, height: 844, deviceScaleFactor: 3, isMobile: true,
    hasTouch: true },
  { name: "412 x 915 at 2.625", width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true,
    hasTouch: true },
  { name: "360 x 800 at 3", width: 360, height: 800, deviceScaleFactor: 3, isMobile: true,
    hasTouch: true },
  { name: "844 x 390 at 3, landscape", width: 844, height: 390, deviceScaleFactor: 3,
    isMobile: true, hasTouch: true },
  { name: "desktop 1280 x 800", width: 1280, height: 800, deviceScaleFactor: 1, isMobile: false,
    hasTouch: false },
];

/**
 * A page of the given shape (by default the first phone of `viewports`) with its console kept
 * in `page.consoleLines`.
 */
export async function phonePage(browser, viewport = viewports[0]) {
  const page = await browser.newPage();
  page.setDefaultTimeout(120000);
  const { width, height, deviceScaleFactor, isMobile, hasTouch } = viewport;
  await page.setViewport({ width, height, deviceScaleFactor, isMobile, hasTouch });
  page.consoleLines = [];
  page.on("console", (message) => page.consoleLines.push(message.text()));
  page.on("pageerror", (error) => page.consoleLines.push(`page error: ${error.message}`));
  return page;
}

/** The console lines in which the browser reports a WebGL error. */
export function webglErrors(page) {
  return page.consoleLines.filter((line) => /GL_INVALID|WebGL: |GL ERROR/i.test(line));
}

/** The game's reference view, which every screen is laid out on. */
export const referenceView = { width: 1080, height: 1920 };

/**
 * Where the 9:16 view lies in a page of `viewport`'s size, in CSS pixels: as large as fits,
 * centred, the rest bars. { x, y, width, height, scale }, scale being CSS px per reference px.
 */
export function viewRect(viewport) {
  const scale = Math.min(viewport.width / referenceView.width,
                         viewport.height / referenceView.height);
  const width = referenceView.width * scale;
  const height = referenceView.height * scale;
  return { x: (viewport.width - width) / 2, y: (viewport.height - height) / 2, width, height,
           scale };
}

/** A point of the reference view ([x, y] from its top left) in the page's CSS pixels. */
export function pagePoint(viewport, [x, y]) {
  const view = viewRect(viewport);
  return { x: view.x + x * view.scale, y: view.y + y * view.scale };
}

/**
 * The screens' buttons as the game lays them out (src/scene/GameUiBuilder.cpp), in reference
 * pixels [x, y, width, height]. The page tells no widget's rect, so the layout is kept here.
 */
const cardX = 90;
const cardY = (card) => 560 + 330 * card;
const upgradeButton = (card) => [cardX + 560, cardY(card) + 50, 300, 144];
export const buttons = {
  AgreementOn: [240, 1300, 600, 160],
  PrivacyPolicy: [240, 1490, 600, 144],
  SettingsOpen: [906, 38, 144, 144],
  SettingsClose: [786, 570, 144, 144],
  SoundOn: [240, 715, 600, 144],
  SoundOff: [240, 715, 600, 144],
  VibrationOn: [240, 895, 600, 144],
  VibrationOff: [240, 895, 600, 144],
  AgreementOff: [240, 1130, 600, 144],
  Upgrade_Speed: upgradeButton(0),
  Upgrade_Capacity: upgradeButton(1),
  Upgrade_Wagons: upgradeButton(2),
  CloseUpgradeMenu: [866, 408, 144, 144],
  BuyButton_Obuch: upgradeButton(1),
};

/**
 * Whether the page folds its screens, as a phone on its side does: landscape, and so short that
 * the canvas's 144-pixel buttons would be under 44 CSS px, while two columns of the panels'
 * reach (396 to 1646 of the canvas's height) fit at a larger scale. Then { scale } of the fold.
 */
export function foldOf(viewport) {
  const plain = viewRect(viewport).scale;
  const scale = Math.min(viewport.height / (1646 - 396), viewport.width / (2 * referenceView.width));
  const folds = viewport.width > viewport.height && plain < 44 / 144 && scale > plain;
  return folds ? { scale } : null;
}

/**
 * Where a folded page shows each button's screen: the consent, which fills the canvas, in a
 * middle column; the top bar at the left, from the page's top; the panels at the right, the
 * middle of their reach at the page's middle.
 */
const foldedSlot = (name) =>
  name === "AgreementOn" || name === "PrivacyPolicy" ? "centre"
  : name === "SettingsOpen" ? "top" : "panel";

/** A button's reference point [x, y] in the page's CSS pixels on a folded page. */
function foldedPoint(viewport, { scale }, name, [x, y]) {
  const width = referenceView.width * scale;
  const slot = foldedSlot(name);
  const left = slot === "top" ? 0 : slot === "panel" ? viewport.width - width
                                                     : (viewport.width - width) / 2;
  const top = slot === "top" ? y * scale
                             : viewport.height / 2 + (y - (396 + 1646) / 2) * scale;
  return { x: left + x * scale, y: top };
}

/** The centre of the named button of `buttons` in the page's CSS pixels. */
export function buttonPoint(viewport, name) {
  const rect = buttons[name];
  if (!rect) throw new Error(`no button ${name} in the harness's layout`);
  const middle = [rect[0] + rect[2] / 2, rect[1] + rect[3] / 2];
  const fold = foldOf(viewport);
  return fold ? foldedPoint(viewport, fold, name, middle) : pagePoint(viewport, middle);
}

/** The size of the named button of `buttons` in the page's CSS pixels, { width, height }. */
export function buttonSize(viewport, name) {
  const scale = foldOf(viewport)?.scale ?? viewRect(viewport).scale;
  return { width: buttons[name][2] * scale, height: buttons[name][3] * scale };
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/** The page's DevTools session, made once. */
async function devtools(page) {
  page.devtools ??= await page.createCDPSession();
  return page.devtools;
}

/**
 * A finger's tap at CSS pixels (x, y) through the DevTools protocol, as a touch screen sends it:
 * touchStart, a short hold, touchEnd.
 */
export async function touchTap(page, { x, y }, holdMs = 80) {
  const session = await devtools(page);
  await session.send("Input.dispatchTouchEvent", {
    type: "touchStart", touchPoints: [{ x, y, id: 1, radiusX: 4, radiusY: 4, force: 1 }],
  });
  await sleep(holdMs);
  await session.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
}

/** A left mouse button's click at CSS pixels (x, y) through the DevTools protocol. */
export async function mouseClick(page, { x, y }, holdMs = 80) {
  const session = await devtools(page);
  await session.send("Input.dispatchMouseEvent", { type: "mouseMoved", x, y });
  await session.send("Input.dispatchMouseEvent",
                     { type: "mousePressed", x, y, button: "left", buttons: 1, clickCount: 1 });
  await sleep(holdMs);
  await session.send("Input.dispatchMouseEvent",
                     { type: "mouseReleased", x, y, button: "left", buttons: 0, clickCount: 1 });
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
export async function waitFor(what, condition, ms = 90000) {
  const end = Date.now() + ms;
  for (;;) {
    if (await condition()) return;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 250));
  }
}

/**
 * Waits for the consent screen, taps ACCEPT with a finger (touch events only) and waits until
 * the 3D view shows under the HUD: how a first visit starts playing.
 */
export async function acceptConsent(page) {
  const isGreen = ([r, g, b]) => g > 150 && r < 130 && b < 130;
  const isGrass = ([r, g, b]) => g > 150 && r > 100 && r < 200 && b < 120;
  // ACCEPT spans reference pixels 240..840 x 1300..1460 of the 1080 x 1920 view.
  await waitFor("the consent screen", async () =>
    share(await screenshot(page), { x0: 0.3, y0: 0.69, x1: 0.7, y1: 0.75 }, isGreen) > 0.8);
  const viewport = page.viewport();
  await page.touchscreen.tap(0.5 * viewport.width, 0.72 * viewport.height);
  await waitFor("the 3D view", async () =>
    share(await screenshot(page), { x0: 0.05, y0: 0.3, x1: 0.95, y1: 0.45 }, isGrass) > 0.5);
}

/** Waits until the page has started the game and exports its test interface (`loopline`). */
export async function gameReady(page, what = "the page's interface") {
  await waitFor(what, () => page.evaluate(() => "loopline" in window));
}

/**
 * The progress in the page's localStorage copy, as an object ({ Money: { kind, value }, ... }),
 * or null; the copy holds it with the sequence number of its write.
 */
export async function storedPrefs(page) {
  const item = await page.evaluate(() => localStorage.getItem("loopline.prefs"));
  if (item === null) return null;
  const parsed = JSON.parse(item);
  return typeof parsed.seq === "number" ? JSON.parse(parsed.text) : parsed;
}

/** A first run's script from the consent to the shop, where the guide's UPGRADE button stands. */
export const firstRunToTheShop = `click AgreementOn
wait 1.5
stop-in Zagruzka_1
wait 3
stop-in Vigruzka_Trigger_Type_1
wait 3
stop-in Shop
wait 0.5
`;
/** The same, on to the guide's purchase and out of the menu. */
export const firstRunToTheGuidesPurchase =
  `${firstRunToTheShop}click BuyButton_Obuch\nclick CloseUpgradeMenu\n`;

/** A stored value of the preference store's int or float kind, for seedStore. */
export const int = (value) => ({ kind: "int", value });
export const float = (value) => ({ kind: "float", value });

/**
 * Stores the progress the page starts from ({ key: int(1), ... }), before any of its own script
 * runs. Once per tab: a reload finds what the game wrote, not the seed again.
 */
export async function seedStore(page, prefs) {
  await page.evaluateOnNewDocument((text) => {
    if (sessionStorage.getItem("loopline.seeded")) return;
    sessionStorage.setItem("loopline.seeded", "1");
    localStorage.setItem("loopline.prefs", text);
  }, JSON.stringify(prefs));
}
