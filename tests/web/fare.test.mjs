// A fare paid at an unloading stop flies to the money counter as a coin with its "+N", as in
// the window: the way up from the train to the counter turns gold while the fares come in and
// is clear again once they have landed.
import { test } from "node:test";
import assert from "node:assert/strict";
import { PNG } from "pngjs";
import {
  serve, launch, phonePage, screenshot, share, gameReady, seedStore, int, float,
} from "./harness.mjs";

// Between the counter and the train, above the bursts at the stop, in fractions of the view.
const wayUp = { x0: 0.0, y0: 0.1, x1: 1.0, y1: 0.3 };
// The coin's gold and the label's yellow, not the grass, the track or a type-1 badge's orange.
const isFareGold = ([r, g, b]) => r > 215 && g > 185 && g < 245 && b < 140 && r > b + 100;

/**
 * Streams the page's frames as the browser presents them, smaller than the page, and keeps the
 * largest share of `region` for which `test` holds; resolves to { stop } whose promise gives
 * { frames, most }. Far more frames than one screenshot at a time, also on a busy machine.
 */
async function watchFrames(page, region, test) {
  const session = await page.createCDPSession();
  const seen = { frames: 0, most: 0 };
  session.on("Page.screencastFrame", ({ data, sessionId }) => {
    session.send("Page.screencastFrameAck", { sessionId }).catch(() => {});
    const png = PNG.sync.read(Buffer.from(data, "base64"));
    const shot = {
      width: png.width,
      height: png.height,
      at(x, y) {
        const i = (Math.floor(y) * png.width + Math.floor(x)) * 4;
        return [png.data[i], png.data[i + 1], png.data[i + 2]];
      },
    };
    ++seen.frames;
    seen.most = Math.max(seen.most, share(shot, region, test));
  });
  await session.send("Page.startScreencast", { format: "png", maxWidth: 360, maxHeight: 640 });
  return {
    async stop() {
      await session.send("Page.stopScreencast");
      await session.detach();
      return seen;
    },
  };
}

test("a paid fare's coin flies to the counter", async () => {
  const server = await serve();
  const chromium = await launch();
  try {
    const page = await phonePage(chromium.browser);
    // Past the guide, so no hint covers the coins' way up.
    await seedStore(page, { ConsentAccept: int(1), Obuch: int(1), Money: float(0) });
    await page.goto(server.url);
    await gameReady(page);
    await page.evaluate(() => loopline.run("wait 1.5\nstop-in Zagruzka_1\nwait 3\n"));
    const boarded = await page.evaluate(() => loopline.dump());

    // The fares come one every 0.2 s once the train stands at the stop, each coin 0.8 s in the
    // air: every frame the browser gives until all coins have long landed.
    const watch = await watchFrames(page, wayUp, isFareGold);
    await page.evaluate(() => loopline.run("stop-in Vigruzka_Trigger_Type_1\nwait 2.5\n"));
    const { frames, most: flying } = await watch.stop();
    const paid = await page.evaluate(() => loopline.dump());
    assert.ok(paid.money > boarded.money, `money ${boarded.money} -> ${paid.money}`);
    const landed = share(await screenshot(page), wayUp, isFareGold);
    assert.ok(flying > 4 * landed + 0.004, `in flight ${flying}, landed ${landed}, ${frames} frames`);
  } finally {
    await chromium.close();
    server.stop();
  }
});
