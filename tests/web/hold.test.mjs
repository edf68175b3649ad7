// A finger held on the view drives the train and its lift brakes it; a second finger neither
// drives nor keeps the train going once the first has lifted.
import { test } from "node:test";
import assert from "node:assert/strict";
import { serve, launch, phonePage, waitFor, gameReady } from "./harness.mjs";

test("a touch hold drives the train; only the first finger counts", async () => {
  const server = await serve();
  const chromium = await launch();
  try {
    const page = await phonePage(chromium.browser);
    await page.goto(server.url);
    await gameReady(page);
    await page.evaluate(() => loopline.run("click AgreementOn\nwait 2\n"));
    const dump = () => page.evaluate(() => loopline.dump());
    const screen = page.touchscreen;

    const start = await dump();
    assert.equal(start.train.standing, true);
    // Fingers go down and up through the browser's own touch input, in CSS pixels.
    const first = await screen.touchStart(180, 330);
    await waitFor("the train to drive", async () => !(await dump()).train.standing);

    // A second finger comes and the first lifts: the train brakes to a stand all the same.
    const second = await screen.touchStart(120, 420);
    await first.end();
    await waitFor("the train to stand", async () => (await dump()).train.standing);
    const stood = await dump();
    assert.ok(stood.train.distance - start.train.distance > 1,
              `drove ${stood.train.distance - start.train.distance}`);

    // The second finger is still down; moving it drives nothing.
    await second.move(130, 430);
    // 1.5 s of play, however slowly a busy machine draws its frames.
    await waitFor("1.5 s of play", async () => (await dump()).time >= stood.time + 1.5);
    const still = await dump();
    assert.equal(still.train.standing, true);
    assert.ok(Math.abs(still.train.distance - stood.train.distance) < 0.01);
    await second.end();

    // A new first finger drives again.
    const again = await screen.touchStart(180, 330);
    await waitFor("the train to drive again", async () => !(await dump()).train.standing);
    await again.end();
  } finally {
    await chromium.close();
    server.stop();
  }
});
