// At every real phone shape and on a desktop the page draws the world in its letterboxed 9:16
// view, not the sky alone, and the browser reports no WebGL error on the way. One Chromium, the
// pages one after another.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { serve, launch, phonePage, gameReady, screenshot, viewports, viewRect, webglErrors,
         waitFor } from "./harness.mjs";

// kSkyColor of src/app/render/Letterbox.h, as the page's 8-bit buffer holds it.
const sky = [0.55 * 255, 0.78 * 255, 0.95 * 255];
const isSky = ([r, g, b]) =>
  Math.abs(r - sky[0]) < 12 && Math.abs(g - sky[1]) < 12 && Math.abs(b - sky[2]) < 12;

/**
 * What the middle of the view shows, between the hint panel and the hand prompt where no HUD
 * lies: the share of sky pixels and how many distinct colours (4 bits a channel) it holds.
 */
function middleOfView(shot, viewport) {
  const view = viewRect(viewport);
  const ratio = shot.width / viewport.width;
  const x0 = (view.x + 0.05 * view.width) * ratio;
  const x1 = (view.x + 0.95 * view.width) * ratio;
  const y0 = (view.y + 0.25 * view.height) * ratio;
  const y1 = (view.y + 0.65 * view.height) * ratio;
  const colours = new Set();
  let skyPixels = 0;
  let all = 0;
  const step = Math.max(1, Math.floor(ratio));
  for (let y = y0; y < y1; y += step) {
    for (let x = x0; x < x1; x += step) {
      const pixel = shot.at(x, y);
      ++all;
      if (isSky(pixel)) ++skyPixels;
      colours.add((pixel[0] >> 4) << 8 | (pixel[1] >> 4) << 4 | pixel[2] >> 4);
    }
  }
  return { sky: skyPixels / all, colours: colours.size };
}

let server;
let chromium;
before(async () => {
  server = await serve();
  chromium = await launch();
});
after(async () => {
  await chromium?.close();
  server?.stop();
});

for (const viewport of viewports) {
  test(`the world shows in the view at ${viewport.name}, with no WebGL error`, async () => {
    const page = await phonePage(chromium.browser, viewport);
    try {
      await page.goto(server.url);
      await gameReady(page);
      await page.evaluate(() => loopline.run("click AgreementOn\nwait 1.5\nhold 1\n"));
      let seen;
      await waitFor(`the world in the view at ${viewport.name}`, async () => {
        seen = middleOfView(await screenshot(page), viewport);
        return seen.sky < 0.3 && seen.colours >= 12;
      }, 20000).catch((error) => {
        throw new Error(`${error.message}: ${JSON.stringify(seen)}; console: ` +
                        JSON.stringify(webglErrors(page).slice(0, 3)));
      });
      assert.deepEqual(webglErrors(page), []);
    } finally {
      await page.close();
    }
  });
}
