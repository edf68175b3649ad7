// The first visit downloads at most 5 MiB, every file the page loads counted uncompressed.
import { test } from "node:test";
import assert from "node:assert/strict";
import { serve, launch, phonePage, waitFor } from "./harness.mjs";

const limit = 5 * 1024 * 1024;

test("the first download of the page is at most 5 MiB", async (t) => {
  const server = await serve();
  const chromium = await launch();
  try {
    const page = await phonePage(chromium.browser);
    const files = new Map();
    page.on("response", async (response) => {
      if (response.request().method() !== "GET" || response.status() !== 200) return;
      const body = await response.buffer().catch(() => null);
      if (body) files.set(new URL(response.url()).pathname, body.length);
    });
    await page.goto(server.url);
    await waitFor("the page's interface", () => page.evaluate(() => "loopline" in window));
    await waitFor("the consent screen's first frames",
                  () => page.evaluate(() => loopline.dump().time > 0.5));
    const total = [...files.values()].reduce((sum, size) => sum + size, 0);
    const list = [...files].map(([name, size]) => `${name} ${size}`).join(", ");
    t.diagnostic(`first download: ${total} bytes (${(total / 1048576).toFixed(2)} MiB): ${list}`);
    for (const name of ["/", "/index.js", "/index.wasm", "/index.data"])
      assert.ok(files.has(name), `${name} was not loaded: ${list}`);
    assert.ok(total <= limit, `${total} bytes: ${list}`);
  } finally {
    await chromium.close();
    server.stop();
  }
});
