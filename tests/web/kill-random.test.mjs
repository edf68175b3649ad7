// Chromium killed with kill -9 just after fares and purchases came back 10 to 40 coins behind
// what the page showed, the first lost fare shown up to 320 ms before the kill: its writes were
// whole-item IndexedDB commits queued one behind another. Here the kill comes at random moments
// while fares land (and, in the first trial, around the guide's purchase), thirty times and more
// on one profile, and what the next start finds is never more than one change behind what the
// page showed 100 ms before the kill.
import { test } from "node:test";
import assert from "node:assert/strict";
import { rmSync } from "node:fs";
import { serve, launch, phonePage, gameReady, waitFor, firstRunToTheGuidesPurchase }
  from "./harness.mjs";

const kKills = 32;
// The kills run in two chains side by side, each on a profile of its own, to keep the test's
// time within a few minutes: each start takes seconds before its first fare.
const kChains = 2;

// A first run (firstRunToTheGuidesPurchase) is killed at a random moment from its first fare on.
// Every later start: the loading screen lifts a second after the start, then board at the first
// station and take the fares at the type-1 stop.
const laterRun = `wait 1.5
stop-in Zagruzka_1
wait 2
stop-in Vigruzka_Trigger_Type_1
wait 4
`;

// What the page shows of the progress, as one comparable text.
const shownState = () => {
  const dump = loopline.dump();
  return JSON.stringify({ money: dump.money, levels: dump.levels });
};

// Reports each change of the shown progress with the page's wall clock, as it is drawn.
function watch() {
  let last = "";
  const look = () => {
    const now = JSON.stringify({ money: loopline.dump().money, levels: loopline.dump().levels });
    if (now !== last) {
      last = now;
      console.log("loopline-shown " + Date.now() + " " + now);
    }
    requestAnimationFrame(look);
  };
  look();
}

// Why the state a start came back with is too old for what the kill left; "" when it is not.
// A state the page never got to report (drawn after its last report) is newer than all it did.
function behind(found, record) {
  if (record.allowed.includes(found)) return "";
  const older = record.states.slice(0, record.index - 1);
  if (!older.includes(found) && JSON.parse(found).money >= JSON.parse(record.expected).money)
    return "";
  return `came back as ${found}; the page showed ${record.expected} 100 ms before the kill`;
}

test(`${kKills} kills at random moments after fares lose at most one change of what was shown`,
     async () => {
  const server = await serve();
  const failures = [];
  try {
    await Promise.all([...Array(kChains).keys()].map((chain) =>
      killChain(server, kKills / kChains, 2024 + chain, failures)));
    assert.deepEqual(failures, []);
  } finally {
    server.stop();
  }
});

// `kills` trials on one profile, each started where the last kill left it.
async function killChain(server, kills, seed, failures) {
  let chromium = await launch();
  const profile = chromium.profile;
  let random = seed;
  const next = () => (random = (random * 1103515245 + 12345) % 2147483648) / 2147483648;
  try {
    let restored = null;
    for (let trial = 0; trial < kills; ++trial) {
      const page = await phonePage(chromium.browser);
      const shown = [];
      page.on("console", (message) => {
        const match = /^loopline-shown (\d+) (.*)$/.exec(message.text());
        if (match) shown.push({ at: Number(match[1]), state: match[2] });
      });
      await page.goto(server.url);
      await gameReady(page);
      const start = await page.evaluate(shownState);
      if (restored !== null && behind(start, restored))
        failures.push(`chain ${seed}, trial ${trial - 1}: ${behind(start, restored)}`);
      await page.evaluate(watch);
      let scriptFailure = "";
      page.evaluate((script) => loopline.run(script), trial === 0 ? firstRunToTheGuidesPurchase : laterRun)
        .catch((error) => { scriptFailure = String(error); });
      // From the first fare on, a random moment within the next two seconds.
      await waitFor(`a fare in trial ${trial}`, () => {
        if (scriptFailure) throw new Error(`trial ${trial}: ${scriptFailure}`);
        return shown.some((s) => JSON.parse(s.state).money > JSON.parse(start).money);
      }, 60000);
      await new Promise((resolve) => setTimeout(resolve, 2000 * next()));
      const killedAt = Date.now();
      await chromium.kill();

      // What the page had shown 100 ms before the kill, and the change before that.
      const states = [{ at: 0, state: start }, ...shown];
      let index = 0;
      while (index + 1 < states.length && states[index + 1].at <= killedAt - 100) ++index;
      restored = { expected: states[index].state, index,
                   states: states.map((s) => s.state),
                   allowed: states.slice(Math.max(0, index - 1)).map((s) => s.state) };
      chromium = await launch({ profile });
    }
    const page = await phonePage(chromium.browser);
    await page.goto(server.url);
    await gameReady(page);
    const last = await page.evaluate(shownState);
    if (behind(last, restored)) failures.push(`chain ${seed}, trial ${kills - 1}: ${behind(last, restored)}`);
  } finally {
    await chromium.close();
    rmSync(profile, { recursive: true, force: true });
  }
}
