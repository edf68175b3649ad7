// The privacy page opens in a new tab; the game's tab stays where it is.
import { test } from "node:test";
import assert from "node:assert/strict";
import { serve, launch, phonePage, gameReady } from "./harness.mjs";

test("the privacy policy opens in a new tab", async () => {
  const server = await serve();
  const chromium = await launch();
  try {
    const page = await phonePage(chromium.browser);
    await page.goto(server.url);
    await gameReady(page);
    const opened = chromium.browser.waitForTarget(
      (target) => target.url().startsWith("https://loopline.invalid/privacy"), { timeout: 120000 });
    // The consent screen's PRIVACY POLICY button, in fractions of the 9:16 view.
    const viewport = page.viewport();
    await page.touchscreen.tap(0.5 * viewport.width, 0.807 * viewport.height);
    const tab = await opened;
    assert.notEqual(tab, page.target());
    assert.equal(page.url(), server.url);
    const dump = await page.evaluate(() => loopline.dump());
    assert.deepEqual(dump.urls_opened, ["https://loopline.invalid/privacy"]);
    assert.equal(dump.ui.consent, true);
  } finally {
    await chromium.close();
    server.stop();
  }
});
