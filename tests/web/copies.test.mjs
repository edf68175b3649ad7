// The progress lives in two copies, IndexedDB's and localStorage's, and either may refuse writes
// the other takes. With IndexedDB refusing (a full quota) and localStorage taking them, play went
// from 40 to 80 coins, and the next visit, with IndexedDB working again, started at 40. Each
// write carries a sequence number, and the newer copy wins.
import { test } from "node:test";
import assert from "node:assert/strict";
import { serve, launch, phonePage, gameReady } from "./harness.mjs";

const fares = `click AgreementOn
wait 1.5
stop-in Zagruzka_1
wait 3
stop-in Vigruzka_Trigger_Type_1
wait 3
`;

test("a newer localStorage copy wins over IndexedDB's stale one at the next visit", async () => {
  const server = await serve();
  const chromium = await launch();
  try {
    const page = await phonePage(chromium.browser);
    await page.evaluateOnNewDocument(() => {
      if (sessionStorage.getItem("refuse") !== "1") return;
      IDBObjectStore.prototype.put = () => {
        throw new DOMException("the quota is used up", "QuotaExceededError");
      };
    });
    await page.goto(server.url);
    await gameReady(page);
    await page.evaluate((script) => loopline.run(script), fares);
    const first = (await page.evaluate(() => loopline.dump())).money;
    assert.ok(first > 0, `earned ${first}`);

    await page.evaluate(() => sessionStorage.setItem("refuse", "1"));
    await page.reload();
    await gameReady(page);
    assert.equal((await page.evaluate(() => loopline.dump())).money, first);
    await page.evaluate((script) => loopline.run(script), fares);
    const second = (await page.evaluate(() => loopline.dump())).money;
    assert.ok(second > first, `${second} after ${first}`);
    // Said once, not at every fare.
    const refusals = page.consoleLines.filter((line) => /QuotaExceededError/.test(line));
    assert.equal(refusals.length, 1, page.consoleLines.join("\n"));

    await page.evaluate(() => sessionStorage.removeItem("refuse"));
    await page.reload();
    await gameReady(page);
    assert.equal((await page.evaluate(() => loopline.dump())).money, second);
    // And the next write lands in both again, with the newer number.
    await page.evaluate(() => loopline.run("hold 0.5\n"));
  } finally {
    await chromium.close();
    server.stop();
  }
});
