// A finger on a phone held on its side (844 x 390 CSS px at pixel ratio 3), where the screens
// fold into two columns over the view: the consent, the settings, the shop and the guide's
// purchase by touch, each doing what the script's click does (presses.mjs compares them); every
// button a finger's size; and a finger held where the unfolded canvas would have the counter
// drives the train, since the counter stands at the left there.
import { test } from "node:test";
import assert from "node:assert/strict";
import { int, float, viewports, buttons, buttonSize, foldOf, firstRunToTheShop, phonePage,
         gameReady, seedStore, waitFor } from "./harness.mjs";
import { pressesMatchTheScript, browserForTheFile } from "./presses.mjs";

const run = browserForTheFile();
const onItsSide = viewports.find((viewport) => viewport.width === 844 && viewport.height === 390);

test("the page on its side folds, and every button is at least 44 CSS px each way", () => {
  assert.ok(foldOf(onItsSide), "the phone on its side folds");
  assert.equal(foldOf(viewports.find((viewport) => viewport.width === 1280)), null,
               "the desktop page keeps the canvas");
  for (const name of Object.keys(buttons)) {
    const { width, height } = buttonSize(onItsSide, name);
    assert.ok(Math.min(width, height) >= 44, `${name} is ${width} x ${height}`);
  }
});

test("the consent by touch", async () => {
  await pressesMatchTheScript(run, {}, ["PrivacyPolicy", "AgreementOn"], "touch", () => {},
                              onItsSide);
});

test("the settings by touch and a mouse", async () => {
  const accepted = { prefs: { ConsentAccept: int(1), Obuch: int(1) }, setup: "wait 1.5\n" };
  await pressesMatchTheScript(
    run, accepted, ["SettingsOpen", "SoundOff", "VibrationOff", "SettingsClose"],
    ["touch", "touch", "mouse", "touch"], () => {}, onItsSide);
});

test("the shop's three UPGRADE buttons and its close by touch", async () => {
  const inTheShop = {
    prefs: { ConsentAccept: int(1), Obuch: int(1), Money: float(5000), speed_lvl: int(5) },
    setup: "wait 1.5\nstop-in Shop\nwait 0.5\n",
  };
  await pressesMatchTheScript(
    run, inTheShop, ["Upgrade_Speed", "Upgrade_Capacity", "Upgrade_Wagons", "CloseUpgradeMenu"],
    "touch", () => {}, onItsSide);
});

test("the first run's guided purchase by touch", async () => {
  await pressesMatchTheScript(run, { setup: firstRunToTheShop }, ["BuyButton_Obuch"], "touch",
                              (clicked, pressed) => {
    assert.equal(pressed[0].after.levels.capacity, 2, "the guide's seat was bought");
  }, onItsSide);
});

test("a finger held at the top of the view's middle drives the train", async () => {
  const context = await run.browser.createBrowserContext();
  try {
    const page = await phonePage(context, onItsSide);
    await seedStore(page, { ConsentAccept: int(1), Obuch: int(1) });
    await page.goto(run.server.url);
    await gameReady(page);
    await page.evaluate(() => loopline.run("wait 1.5\n"));
    const dump = () => page.evaluate(() => loopline.dump());
    assert.equal((await dump()).train.standing, true);
    // Unfolded, the canvas's counter (a panel that takes presses) would lie under this point.
    const finger = await page.touchscreen.touchStart(onItsSide.width / 2, 25);
    await waitFor("the train to drive", async () => !(await dump()).train.standing);
    await finger.end();
  } finally {
    await context.close();
  }
});
