// The page loads in a phone-shaped Chromium, shows the consent screen, and a tap on ACCEPT made
// of touch events alone (no mouse event reaches the page) hides it, shows the train in the 3D
// view and saves the answer.
import { test } from "node:test";
import assert from "node:assert/strict";
import { serve, launch, phonePage, screenshot, share, waitFor, storedPrefs } from "./harness.mjs";

// The consent screen in fractions of the 9:16 view (the viewport is 9:16, so the view fills it):
// the ACCEPT button spans reference pixels 240..840 x 1300..1460 of 1080 x 1920.
const acceptButton = { x0: 0.3, y0: 0.69, x1: 0.7, y1: 0.75 };
const acceptCentre = { x: 0.5, y: 0.72 };
const upperScreen = { x0: 0.05, y0: 0.05, x1: 0.95, y1: 0.25 };
// Below the hint panel, above the hand prompt: the 3D view once the screen has gone.
const middleView = { x0: 0.05, y0: 0.3, x1: 0.95, y1: 0.6 };
const isGreen = ([r, g, b]) => g > 150 && r < 130 && b < 130;
const isNight = ([r, g, b]) => r < 50 && g < 50 && b < 70;
// The red locomotive, which the camera frames in the middle of the view at the start.
const isLocomotive = ([r, g, b]) => r > 170 && g < 90 && b < 90;
const isGrass = ([r, g, b]) => g > 150 && r > 100 && r < 200 && b < 120;

test("the consent screen shows, and a touch tap on ACCEPT hides it", async () => {
  const server = await serve();
  const chromium = await launch();
  try {
    const page = await phonePage(chromium.browser);
    await page.goto(server.url);
    await waitFor("the consent screen", async () => {
      const shot = await screenshot(page);
      return share(shot, acceptButton, isGreen) > 0.8 && share(shot, upperScreen, isNight) > 0.95;
    });
    assert.deepEqual(page.consoleLines.filter((line) => /error|abort/i.test(line)), []);

    // Count what the tap delivers to the page: touches only, and no mouse event made up.
    await page.evaluate(() => {
      window.seen = { touchstart: 0, touchend: 0, mousedown: 0, mouseup: 0, click: 0 };
      for (const type of Object.keys(window.seen))
        window.addEventListener(type, () => ++window.seen[type], { capture: true });
    });
    const viewport = page.viewport();
    await page.touchscreen.tap(acceptCentre.x * viewport.width, acceptCentre.y * viewport.height);

    await waitFor("the consent screen to go", async () => {
      const shot = await screenshot(page);
      return share(shot, acceptButton, isGreen) < 0.2 && share(shot, middleView, isNight) < 0.05;
    });
    // The 3D view shows behind the HUD: grass everywhere and the locomotive in the middle
    // (measured 0.0125 of the region around it).
    await waitFor("the train in the view", async () => {
      const shot = await screenshot(page);
      return share(shot, middleView, isGrass) > 0.5 &&
             share(shot, { x0: 0.35, y0: 0.45, x1: 0.65, y1: 0.62 }, isLocomotive) > 0.005;
    });
    const seen = await page.evaluate(() => window.seen);
    assert.equal(seen.touchstart, 1);
    assert.equal(seen.touchend, 1);
    assert.equal(seen.mousedown + seen.mouseup + seen.click, 0, JSON.stringify(seen));

    // The answer is in the browser's storage at once, as an int.
    const stored = await storedPrefs(page);
    assert.ok(stored, "nothing stored");
    const kinds = Object.values(stored).map((entry) => entry.kind);
    assert.ok(kinds.length > 0 && kinds.every((kind) => kind === "int" || kind === "float"),
              JSON.stringify(stored));
  } finally {
    await chromium.close();
    server.stop();
  }
});
