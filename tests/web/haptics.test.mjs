// The selection tick and the success pulse reach navigator.vibrate, a short tick and a longer
// pulse, one call for each signal that the dump counts; with Vibration 0 the game asks for none,
// and a browser without navigator.vibrate plays on without it.
import { test } from "node:test";
import assert from "node:assert/strict";
import { serve, launch, phonePage, gameReady, seedStore, int, float } from "./harness.mjs";

// Drives into the first junction's purchase point and buys it by a tap: throttle ticks on the
// way, the purchase's pulse at the tap.
const purchase = "wait 1.5\nstop-in BuyNewRailTrigger_1\ntap BuyNewRailTriggerPanel_1\nwait 0.5\n";
// Only the throttle's ticks, on a short drive.
const drive = "wait 1.5\nhold 2\nwait 0.5\n";

/** Records every navigator.vibrate call's argument in window.vibrations, or removes it. */
async function stubVibrate(page, present) {
  await page.evaluateOnNewDocument((present) => {
    window.vibrations = [];
    if (!present) {
      delete Navigator.prototype.vibrate;
      return;
    }
    Navigator.prototype.vibrate = (pattern) => {
      window.vibrations.push(pattern);
      return true;
    };
  }, present);
}

const cases = [
  { name: "vibration on", vibration: 1, vibrate: true, script: purchase },
  { name: "vibration off", vibration: 0, vibrate: true, script: purchase },
  { name: "a browser without navigator.vibrate", vibration: 1, vibrate: false, script: drive },
];

for (const { name, vibration, vibrate, script } of cases) {
  test(`haptics: ${name}`, async () => {
    const server = await serve();
    const chromium = await launch();
    try {
      const page = await phonePage(chromium.browser);
      await seedStore(page, { ConsentAccept: int(1), Obuch: int(1), Money: float(5000),
                              Vibration: int(vibration) });
      await stubVibrate(page, vibrate);
      await page.goto(server.url);
      await gameReady(page);
      await page.evaluate((script) => loopline.run(script), script);

      const dump = await page.evaluate(() => loopline.dump());
      if (script === purchase) {
        const bought = dump.purchase_points.find((point) => point.name === "BuyNewRailTrigger_1");
        assert.equal(bought.bought, true, "the junction was not bought");
      }
      const vibrations = await page.evaluate(() => window.vibrations);
      assert.deepEqual(page.consoleLines.filter((line) => /error|abort/i.test(line)), []);

      if (vibration === 0) {
        assert.deepEqual(dump.haptics, { ticks: 0, pulses: 0 });
        assert.deepEqual(vibrations, []);
        return;
      }
      // The throttle's ticks on the way and the purchase's pulse, counted as on the desktop.
      assert.ok(dump.haptics.ticks >= 1, JSON.stringify(dump.haptics));
      if (!vibrate) {
        assert.deepEqual(vibrations, []);
        return;
      }
      assert.ok(dump.haptics.pulses >= 1, JSON.stringify(dump.haptics));
      // One call a signal, each a single duration: the ticks all one short one, the pulses
      // all one longer one.
      assert.equal(vibrations.length, dump.haptics.ticks + dump.haptics.pulses);
      assert.ok(vibrations.every((ms) => Number.isInteger(ms) && ms > 0),
                JSON.stringify(vibrations));
      const durations = [...new Set(vibrations)].sort((a, b) => a - b);
      assert.equal(durations.length, 2, JSON.stringify(durations));
      const [tick, pulse] = durations;
      assert.equal(vibrations.filter((ms) => ms === tick).length, dump.haptics.ticks);
      assert.equal(vibrations.filter((ms) => ms === pulse).length, dump.haptics.pulses);
    } finally {
      await chromium.close();
      server.stop();
    }
  });
}
