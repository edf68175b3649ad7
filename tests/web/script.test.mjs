// The page's interface for tests: loopline.run(text) plays the simulator's script language in
// the page, and loopline.dump() returns the simulator's dump; what it did survives a reload.
import { test } from "node:test";
import assert from "node:assert/strict";
import { serve, launch, phonePage, waitFor } from "./harness.mjs";

test("a script accepts the consent and drives; the dump shows it, and bad scripts are refused",
     async () => {
  const server = await serve();
  const chromium = await launch();
  try {
    const page = await phonePage(chromium.browser);
    await page.goto(server.url);
    await waitFor("the page's interface", () => page.evaluate(() => "loopline" in window));

    const before = await page.evaluate(() => loopline.dump());
    assert.equal(before.ui.consent, true);
    assert.equal(before.train.standing, true);

    await page.evaluate(() => loopline.run("click AgreementOn\nwait 1.5\nhold 3\nwait 1\n"));
    const after = await page.evaluate(() => loopline.dump());
    assert.equal(after.ui.consent, false);
    const driven = after.train.distance - before.train.distance;
    assert.ok(driven > 1, `drove ${driven}`);
    assert.ok(after.time >= 5.5, `time ${after.time}`);
    // The consent answer is among the stored keys, with the store's kinds.
    const stored = JSON.parse(await page.evaluate(() => localStorage.getItem("loopline.prefs")));
    for (const [key, value] of Object.entries(after.prefs)) {
      assert.ok(key in stored, `${key} not stored`);
      assert.ok(["int", "float"].includes(stored[key].kind));
    }

    // A reload plays on from what was stored: the consent is not asked again.
    await page.reload();
    await waitFor("the page's interface again", () => page.evaluate(() => "loopline" in window));
    const reloaded = await page.evaluate(() => loopline.dump());
    assert.equal(reloaded.ui.consent, false);
    assert.deepEqual(reloaded.prefs, after.prefs);

    const refusals = await page.evaluate(async () => {
      const reasons = [];
      for (const text of ["wait\n", "click AgreementOn\nfly 3\n", "tap NoSuchThing\n"]) {
        try {
          await loopline.run(text);
          reasons.push("ran");
        } catch (error) {
          reasons.push(error.message);
        }
      }
      return reasons;
    });
    assert.match(refusals[0], /^line 1: /);
    assert.match(refusals[1], /^line 2: /);
    assert.match(refusals[2], /^line 1: .*NoSuchThing/);
  } finally {
    await chromium.close();
    server.stop();
  }
});
