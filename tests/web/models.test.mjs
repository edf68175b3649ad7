// The page draws the scene's models, as the window does: the shop beside the depot shows its
// teal walls, a colour that no stand-in shape of the 3D view has.
import { test } from "node:test";
import assert from "node:assert/strict";
import { serve, launch, phonePage, screenshot, share, waitFor } from "./harness.mjs";

const acceptButton = { x0: 0.3, y0: 0.69, x1: 0.7, y1: 0.75 };
// Around the shop, left of the track below the train at the start.
const shopArea = { x0: 0.2, y0: 0.5, x1: 0.6, y1: 0.7 };
const isGreen = ([r, g, b]) => g > 150 && r < 130 && b < 130;
const isGrass = ([r, g, b]) => g > 150 && r > 100 && r < 200 && b < 120;
const isTeal = ([r, g, b]) => r < 90 && g > 80 && b > 90 && Math.abs(g - b) < 25;

test("the 3D view draws the scene's models", async () => {
  const server = await serve();
  const chromium = await launch();
  try {
    const page = await phonePage(chromium.browser);
    await page.goto(server.url);
    await waitFor("the consent screen", async () =>
      share(await screenshot(page), acceptButton, isGreen) > 0.8);
    const viewport = page.viewport();
    await page.touchscreen.tap(0.5 * viewport.width, 0.72 * viewport.height);
    await waitFor("the 3D view", async () =>
      share(await screenshot(page), { x0: 0.05, y0: 0.3, x1: 0.95, y1: 0.45 }, isGrass) > 0.5);
    let teal = 0;
    await waitFor("the shop model", async () => {
      teal = share(await screenshot(page), shopArea, isTeal);
      return teal > 0.05;
    });
    assert.ok(teal > 0.05, `teal share ${teal}`);
    assert.deepEqual(page.consoleLines.filter((line) => /error|abort|cannot/i.test(line)), []);
  } finally {
    await chromium.close();
    server.stop();
  }
});
