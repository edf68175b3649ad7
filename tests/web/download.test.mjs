// The first visit downloads at most 5 MiB: every byte the server sends for it, uncompressed,
// the service worker's copy for offline play included.
import { test } from "node:test";
import assert from "node:assert/strict";
import { serve, launch, phonePage, waitFor, gameReady } from "./harness.mjs";

const limit = 5 * 1024 * 1024;

test("the first download of the page is at most 5 MiB", async (t) => {
  const server = await serve();
  const chromium = await launch();
  try {
    const page = await phonePage(chromium.browser);
    await page.goto(server.url);
    await gameReady(page);
    await waitFor("the consent screen's first frames",
                  () => page.evaluate(() => loopline.dump().time > 0.5));
    // The service worker's copy for offline play is part of the first visit too.
    await page.evaluate(async () => {
      await navigator.serviceWorker.ready;
      while ((await (await caches.open("loopline")).keys()).length < 8)
        await new Promise((resolve) => setTimeout(resolve, 100));
    });
    const files = server.served;
    const total = [...files.values()].reduce((sum, size) => sum + size, 0);
    const list = [...files].map(([name, size]) => `${name} ${size}`).join(", ");
    t.diagnostic(`first download: ${total} bytes (${(total / 1048576).toFixed(2)} MiB): ${list}`);
    for (const name of ["/", "/index.js", "/index.wasm", "/index.data", "/sw.js"])
      assert.ok(files.has(name), `${name} was not loaded: ${list}`);
    assert.ok(total <= limit, `${total} bytes: ${list}`);
  } finally {
    await chromium.close();
    server.stop();
  }
});
