// A browser that refuses the game's writes: the page says so in the corner, as the window does,
// and the game plays on.
import { test } from "node:test";
import assert from "node:assert/strict";
import { serve, launch, phonePage, gameReady, screenshot, share, waitFor } from "./harness.mjs";

// The notice's dark red plate; nothing else on the driving view is this colour.
const noticeRed = ([r, g, b]) => r > 110 && r < 190 && g < 60 && b < 60;
// The canvas's lower right corner, where the notice stands, in fractions of the page.
const corner = { x0: 0.55, y0: 0.9, x1: 1.0, y1: 1.0 };

test("the page shows 'progress not saved' while IndexedDB refuses every write", async () => {
  const server = await serve();
  const chromium = await launch();
  try {
    const page = await phonePage(chromium.browser);
    await page.evaluateOnNewDocument(() => {
      IDBObjectStore.prototype.put = () => {
        throw new DOMException("the quota is used up", "QuotaExceededError");
      };
    });
    await page.goto(server.url);
    await gameReady(page);
    assert.ok(share(await screenshot(page), corner, noticeRed) < 0.01, "no notice before a write");
    // Accepting the consent writes, and the next write carries the refusal.
    await page.evaluate(() => loopline.run("click AgreementOn\nwait 1.5\nhold 1\n"));
    await waitFor("the notice", async () => share(await screenshot(page), corner, noticeRed) > 0.05);
    assert.ok(page.consoleLines.every((line) => !/WebGL|GL_INVALID/.test(line)),
              page.consoleLines.join("\n"));
  } finally {
    await chromium.close();
    server.stop();
  }
});
