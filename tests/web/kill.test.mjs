// Killing the browser mid-play, every process of it at once and without a word to the page, and
// starting it again on the same profile keeps every write made before the kill: the consent,
// the fares and the guide's purchase. Chromium writes localStorage to disk only lazily, so this
// holds only for what lands in IndexedDB.
import { test } from "node:test";
import assert from "node:assert/strict";
import { serve, launch, phonePage, waitFor, gameReady, firstRunToTheGuidesPurchase }
  from "./harness.mjs";

async function openGame(browser, url) {
  const page = await phonePage(browser);
  await page.goto(url);
  await gameReady(page);
  return page;
}

const dump = (page) => page.evaluate(() => loopline.dump());

test("a killed browser started again on its profile keeps every write made before the kill",
     async () => {
  const server = await serve();
  const first = await launch();
  let second;
  try {
    const page = await openGame(first.browser, server.url);
    await page.evaluate((script) => loopline.run(script), firstRunToTheGuidesPurchase);
    const played = await dump(page);
    assert.ok(played.money > 0, `earned ${played.money}`);
    assert.equal(played.prefs.ConsentAccept, 1);
    assert.equal(played.prefs.Money, played.money);
    assert.equal(played.levels.capacity, 2, JSON.stringify(played.levels));

    // Mid-play: the train drives on when the kill comes.
    page.evaluate(() => loopline.run("hold 60\n")).catch(() => {});
    await waitFor("the train to drive", async () => !(await dump(page)).train.standing);
    const atKill = await dump(page);
    await first.kill();

    second = await launch({ profile: first.profile });
    const again = await openGame(second.browser, server.url);
    const restored = await dump(again);
    assert.deepEqual(restored.prefs, atKill.prefs);
    assert.equal(restored.money, atKill.money);
    assert.deepEqual(restored.levels, atKill.levels);
    assert.equal(restored.ui.consent, false);
  } finally {
    await second?.close();
    await first.close();
    server.stop();
  }
});
