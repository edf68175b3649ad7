// A finger on a real phone (390 x 844 CSS pixels at pixel ratio 3, so the 9:16 view is
// letterboxed) presses every button of the consent screen, the settings and the guide's step
// of a first run through the browser's touch input, and each press must do what the script's
// `click NAME` of the same button does (presses.mjs compares them). The upgrade menu and the
// world's purchase sign are in touch-shop.test.mjs: each story's drive takes real time.
import { test } from "node:test";
import assert from "node:assert/strict";
import { int, firstRunToTheShop } from "./harness.mjs";
import { pressesMatchTheScript, browserForTheFile } from "./presses.mjs";

const run = browserForTheFile();

test("the consent screen: PRIVACY POLICY opens the address once, ACCEPT starts the game",
     async () => {
  await pressesMatchTheScript(run, {}, ["PrivacyPolicy", "AgreementOn"], "touch");
});

test("the settings: the gear, both switches off and on again, the close, and the withdrawal",
     async () => {
  const returning = { prefs: { ConsentAccept: int(1), Obuch: int(1) }, setup: "wait 1.5\n" };
  await pressesMatchTheScript(run, returning, [
    "SettingsOpen", "SoundOff", "SoundOn", "VibrationOff", "VibrationOn", "SettingsClose",
    "SettingsOpen", "AgreementOff",
  ], "touch");
});

test("the guide's UPGRADE button of a first run buys capacity level 2", async () => {
  // A first run to the shop: consent, the first passengers boarded and carried, the menu open
  // with the guide's button over the capacity card.
  const firstRun = {
    setup: firstRunToTheShop,
  };
  await pressesMatchTheScript(run, firstRun, ["BuyButton_Obuch"], "touch", (clicked, pressed) => {
    assert.equal(clicked[0].before.levels.capacity, 1);
    assert.equal(clicked[0].after.levels.capacity, 2, "the script's click bought no level");
    assert.equal(pressed[0].after.levels.capacity, 2,
                 `a touch on the guide's button left capacity at ${pressed[0].after.levels.capacity}`);
  });
});
