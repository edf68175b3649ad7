// A finger on a real phone (390 x 844 at pixel ratio 3) in the shop and at a purchase sign: the
// upgrade menu's three UPGRADE buttons by touch and its close by a mouse click, and a tap on a
// junction's sign in the world, each doing what the script's `click` or `tap` of the same thing
// does (presses.mjs compares them).
import { test } from "node:test";
import assert from "node:assert/strict";
import { int, float } from "./harness.mjs";
import { pressesMatchTheScript, browserForTheFile } from "./presses.mjs";

const run = browserForTheFile();

test("the upgrade menu: the three UPGRADE buttons by touch and its close by a mouse click",
     async () => {
  // A faster train (speed level 5) reaches the shop sooner; a lap starts beside it.
  const inTheShop = {
    prefs: { ConsentAccept: int(1), Obuch: int(1), Money: float(5000), speed_lvl: int(5) },
    setup: "wait 1.5\nstop-in Shop\nwait 0.5\n",
  };
  await pressesMatchTheScript(
    run, inTheShop, ["Upgrade_Speed", "Upgrade_Capacity", "Upgrade_Wagons", "CloseUpgradeMenu"],
    ["touch", "touch", "touch", "mouse"]);
});

test("a touch on a junction's purchase sign buys the junction, and one on the junction switches it",
     async () => {
  const atTheSign = {
    prefs: { ConsentAccept: int(1), Obuch: int(1), Money: float(5000) },
    setup: "wait 1.5\nstop-in BuyNewRailTrigger_1\nwait 0.5\n",
  };
  // The fork lies 95 units ahead of the sign, out of the view there: a short drive brings it
  // into sight, the train standing short of the junction's entry.
  const toTheFork = { play: "hold 1.3\nwait 3\n" };
  await pressesMatchTheScript(run, atTheSign, ["BuyNewRailTriggerPanel_1", toTheFork, "Povorot_1"],
                              "touch", (clicked, pressed) => {
    assert.deepEqual(pressed[0].after.junctions[0].slice(0, 2), ["Povorot_1", true]);
    assert.notEqual(pressed[1].after.junctions[0][2], pressed[1].before.junctions[0][2],
                    "the junction switched");
  });
});
