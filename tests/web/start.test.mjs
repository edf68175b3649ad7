// The page's first frame is the loading screen's card, drawn before the world is built; the
// frame after it builds the world and shows the consent screen. The page's frames after the first
// are held back here, so the card can be looked at while the world does not exist yet.
import { test } from "node:test";
import assert from "node:assert/strict";
import { serve, launch, phonePage, screenshot, share, waitFor } from "./harness.mjs";

// In fractions of the 9:16 view (the viewport is 9:16, so the view fills it). The title spans
// reference pixels 140..940 x 600..760 of 1080 x 1920; the letters sit in its middle.
const title = { x0: 0.25, y0: 0.33, x1: 0.75, y1: 0.38 };
const aboveTitle = { x0: 0.05, y0: 0.05, x1: 0.95, y1: 0.28 };
const acceptButton = { x0: 0.3, y0: 0.69, x1: 0.7, y1: 0.75 };
// The card's colour, (0.08, 0.1, 0.16), and the title's white letters.
const isCard = ([r, g, b]) => Math.abs(r - 20) < 8 && Math.abs(g - 26) < 8 && Math.abs(b - 41) < 8;
const isWhite = ([r, g, b]) => r > 220 && g > 220 && b > 220;
const isGreen = ([r, g, b]) => g > 150 && r < 130 && b < 130;

test("the first frame is the loading card, and the world comes in the frame after", async () => {
  const server = await serve();
  const chromium = await launch();
  try {
    const page = await phonePage(chromium.browser);
    await page.evaluateOnNewDocument(() => {
      // The first animation frame runs; later ones wait until the test lets them go.
      const request = window.requestAnimationFrame.bind(window);
      const held = [];
      let frames = 0;
      window.requestAnimationFrame = (callback) =>
        ++frames === 1 ? request(callback) : (held.push(callback), frames);
      window.releaseFrames = () => {
        window.requestAnimationFrame = request;
        held.splice(0).forEach((callback) => request(callback));
      };
    });
    await page.goto(server.url);
    await waitFor("the first frame", () =>
      page.evaluate(() => performance.getEntriesByName("loopline-first-frame").length > 0));
    const card = await screenshot(page);
    assert.ok(share(card, aboveTitle, isCard) > 0.98, "the card's colour");
    assert.ok(share(card, title, isWhite) > 0.1, "the title's letters");
    assert.ok(share(card, acceptButton, isCard) > 0.98, "nothing of the consent screen yet");
    assert.equal(await page.evaluate(() => "loopline" in window), false,
                 "the world was built before the first frame");

    await page.evaluate(() => window.releaseFrames());
    await waitFor("the consent screen", async () => {
      const shot = await screenshot(page);
      return share(shot, acceptButton, isGreen) > 0.8 && share(shot, title, isWhite) > 0.1;
    });
    assert.equal(await page.evaluate(() => "loopline" in window), true);
    assert.deepEqual(page.consoleLines.filter((line) => /error|abort/i.test(line)), []);
  } finally {
    await chromium.close();
    server.stop();
  }
});
