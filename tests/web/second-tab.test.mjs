// A second tab of the game on the same site shows that the game is open elsewhere and does not
// play; the first plays on.
import { test } from "node:test";
import assert from "node:assert/strict";
import { serve, launch, phonePage, waitFor, gameReady } from "./harness.mjs";

test("a second tab is refused with its message", async () => {
  const server = await serve();
  const chromium = await launch();
  try {
    const first = await phonePage(chromium.browser);
    await first.goto(server.url);
    await gameReady(first, "the first tab's game");

    const second = await phonePage(chromium.browser);
    await second.goto(server.url);
    await waitFor("the second tab's message", () => second.evaluate(() =>
      document.getElementById("elsewhere")?.textContent.includes("already open in another tab")));
    // Its files are there, but the game never starts in it.
    await new Promise((resolve) => setTimeout(resolve, 2000));
    assert.equal(await second.evaluate(() => "loopline" in window), false);

    await first.bringToFront();
    const before = await first.evaluate(() => loopline.dump().time);
    await first.evaluate(() => loopline.run("click AgreementOn\nwait 1\n"));
    assert.ok(await first.evaluate(() => loopline.dump().time) > before);
  } finally {
    await chromium.close();
    server.stop();
  }
});
