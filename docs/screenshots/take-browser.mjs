// Takes the README's browser screenshot: the page in a phone-shaped headless Chromium, after a
// touch on ACCEPT. Needs the browser build and the test packages:
//   scripts/web --build-only && (cd tests/web && npm ci) && node docs/screenshots/take-browser.mjs
import path from "node:path";
import { fileURLToPath } from "node:url";
import { serve, launch, phonePage, screenshot, share, waitFor } from "../../tests/web/harness.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const out = path.join(here, "browser-phone.png");
const isGreen = ([r, g, b]) => g > 150 && r < 130 && b < 130;
const isGrass = ([r, g, b]) => g > 150 && r > 100 && r < 200 && b < 120;

const server = await serve();
const chromium = await launch();
try {
  const page = await phonePage(chromium.browser);
  await page.goto(server.url);
  await waitFor("the consent screen", async () =>
    share(await screenshot(page), { x0: 0.3, y0: 0.69, x1: 0.7, y1: 0.75 }, isGreen) > 0.8);
  const viewport = page.viewport();
  await page.touchscreen.tap(0.5 * viewport.width, 0.72 * viewport.height);
  await waitFor("the 3D view", async () =>
    share(await screenshot(page), { x0: 0.05, y0: 0.3, x1: 0.95, y1: 0.6 }, isGrass) > 0.5);
  // The loading look fades; a moment later the view stands still.
  await new Promise((resolve) => setTimeout(resolve, 1500));
  await page.screenshot({ path: out });
  console.log(`wrote ${out}`);
} finally {
  await chromium.close();
  server.stop();
}
