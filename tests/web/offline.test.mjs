// After the first visit the page starts without a network: the service worker keeps its files.
// The manifest makes it an app for the home screen.
import { test } from "node:test";
import assert from "node:assert/strict";
import { serve, launch, phonePage, waitFor, gameReady } from "./harness.mjs";

test("with the server gone after the first load, a reload still starts the game", async () => {
  const server = await serve();
  const chromium = await launch();
  try {
    const page = await phonePage(chromium.browser);
    await page.goto(server.url);
    await gameReady(page);
    await waitFor("the service worker to hold every file", () => page.evaluate(async () => {
      await navigator.serviceWorker.ready;
      const cache = await caches.open("loopline");
      return (await cache.keys()).length >= 8;
    }));
    const manifest = await page.evaluate(async () =>
      (await fetch(document.querySelector("link[rel=manifest]").href)).json());
    assert.equal(manifest.display, "fullscreen");
    assert.ok(manifest.icons.some((icon) => icon.sizes === "512x512"));

    server.stop();
    await page.setOfflineMode(true);
    await page.reload();
    await waitFor("the game without a network", () => page.evaluate(() =>
      "loopline" in window && loopline.dump().time > 0.2));
    assert.equal(await page.evaluate(() => loopline.dump().ui.consent), true);
  } finally {
    await chromium.close();
    server.stop();
  }
});
