// A page going hidden gives the game its pause notice, which saves: a write the browser refused
// while playing lands then, before the page may be closed without another word.
import { test } from "node:test";
import assert from "node:assert/strict";
import { serve, launch, phonePage, waitFor, gameReady, storedPrefs } from "./harness.mjs";

test("the pause notice of a hidden page saves what the browser refused before", async () => {
  const server = await serve();
  const chromium = await launch();
  try {
    const page = await phonePage(chromium.browser);
    await page.goto(server.url);
    await gameReady(page);
    await page.evaluate(() => {
      // The storage refuses every write until the page starts to hide; the game's own
      // visibility listener runs after this one, which captures the event at the window.
      window.realSetItem = Storage.prototype.setItem;
      Storage.prototype.setItem = () => {
        throw new DOMException("full", "QuotaExceededError");
      };
      window.addEventListener("visibilitychange", () => {
        Storage.prototype.setItem = window.realSetItem;
      }, { capture: true, once: true });
    });
    await page.evaluate(() => loopline.run("click AgreementOn\nwait 0.5\n"));
    assert.equal(await page.evaluate(() => localStorage.getItem("loopline.prefs")), null);
    assert.ok(page.consoleLines.some((line) => /QuotaExceededError/.test(line)),
              page.consoleLines.join("\n"));

    const other = await chromium.browser.newPage();
    await other.bringToFront();
    await waitFor("the page to hide",
                  () => page.evaluate(() => document.visibilityState === "hidden"));
    const stored = await storedPrefs(page);
    assert.deepEqual(stored?.ConsentAccept, { kind: "int", value: 1 });
  } finally {
    await chromium.close();
    server.stop();
  }
});
