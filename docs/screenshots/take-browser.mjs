// Takes the README's browser screenshot: the page in a phone-shaped headless Chromium, after a
// touch on ACCEPT. Needs the browser build and the test packages:
//   scripts/web --for-tests && node docs/screenshots/take-browser.mjs
import path from "node:path";
import { fileURLToPath } from "node:url";
import { serve, launch, phonePage, acceptConsent } from "../../tests/web/harness.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const out = path.join(here, "browser-phone.png");

const server = await serve();
const chromium = await launch();
try {
  const page = await phonePage(chromium.browser);
  await page.goto(server.url);
  await acceptConsent(page);
  // The loading look fades; a moment later the view stands still.
  await new Promise((resolve) => setTimeout(resolve, 1500));
  await page.screenshot({ path: out });
  console.log(`wrote ${out}`);
} finally {
  await chromium.close();
  server.stop();
}
