// The page draws the scene's models, as the window does: the shop beside the depot shows its
// teal walls, a colour that no stand-in shape of the 3D view has.
import { test } from "node:test";
import assert from "node:assert/strict";
import { serve, launch, phonePage, screenshot, share, waitFor, acceptConsent } from "./harness.mjs";

// Around the shop, at the left edge below the train at the start (measured 0.096 teal there).
const shopArea = { x0: 0.0, y0: 0.58, x1: 0.25, y1: 0.75 };
const isTeal = ([r, g, b]) => r < 90 && g > 80 && b > 90 && Math.abs(g - b) < 25;

test("the 3D view draws the scene's models", async () => {
  const server = await serve();
  const chromium = await launch();
  try {
    const page = await phonePage(chromium.browser);
    await page.goto(server.url);
    await acceptConsent(page);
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
