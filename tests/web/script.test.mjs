// The page's interface for tests: loopline.run(text) plays the simulator's script language in
// the page, and loopline.dump() returns the simulator's dump; what it did survives a reload.
import { test } from "node:test";
import assert from "node:assert/strict";
import { serve, launch, phonePage, gameReady, seedStore, int, float, storedPrefs } from "./harness.mjs";

test("a script accepts the consent and drives; the dump shows it, and bad scripts are refused",
     async () => {
  const server = await serve();
  const chromium = await launch();
  try {
    const page = await phonePage(chromium.browser);
    await page.goto(server.url);
    await gameReady(page);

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
    const stored = await storedPrefs(page);
    for (const [key, value] of Object.entries(after.prefs)) {
      assert.ok(key in stored, `${key} not stored`);
      assert.ok(["int", "float"].includes(stored[key].kind));
    }

    // A reload plays on from what was stored: the consent is not asked again.
    await page.reload();
    await gameReady(page, "the page's interface again");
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

// A returning player with savings plays a lap: boards at station 1, is paid at the type-1 stop,
// buys the first junction on the way and a speed level in the shop; a reload restores it all.
const boardAndEarn = `wait 1.5
stop-in Zagruzka_1
wait 3
stop-in Vigruzka_Trigger_Type_1
wait 3
`;
const buy = `stop-in BuyNewRailTrigger_1
tap BuyNewRailTriggerPanel_1
stop-in Shop
wait 0.5
click Upgrade_Speed
click CloseUpgradeMenu
wait 0.5
`;

test("a script boards, earns and buys a junction and a speed level; a reload restores them",
     async () => {
  const server = await serve();
  const chromium = await launch();
  try {
    const page = await phonePage(chromium.browser);
    await seedStore(page, { ConsentAccept: int(1), Obuch: int(1), Money: float(2000) });
    await page.goto(server.url);
    await gameReady(page);
    const start = await page.evaluate(() => loopline.dump());
    assert.equal(start.money, 2000);

    await page.evaluate((text) => loopline.run(text), boardAndEarn);
    const paid = await page.evaluate(() => loopline.dump());
    assert.ok(paid.money > start.money, `money ${start.money} -> ${paid.money}`);
    await page.evaluate((text) => loopline.run(text), buy);
    const played = await page.evaluate(() => loopline.dump());
    assert.equal(played.levels.speed, 2, JSON.stringify(played.levels));
    const junction = played.junctions.find((j) => j.name === "Povorot_1");
    assert.equal(junction?.bought, true, JSON.stringify(played.junctions));
    assert.ok(played.money < paid.money, `money ${paid.money} -> ${played.money}`);

    await page.reload();
    await gameReady(page, "the page's interface again");
    const reloaded = await page.evaluate(() => loopline.dump());
    assert.equal(reloaded.money, played.money);
    assert.deepEqual(reloaded.levels, played.levels);
    assert.deepEqual(reloaded.junctions.map((j) => [j.name, j.bought]),
                     played.junctions.map((j) => [j.name, j.bought]));
    assert.deepEqual(reloaded.purchase_points.map((p) => p.bought),
                     played.purchase_points.map((p) => p.bought));
  } finally {
    await chromium.close();
    server.stop();
  }
});
