// A frame asks WebGL nothing: every query (getParameter, getError and the like) waits in the
// page until the GPU process has finished all the drawing before it.
import { test } from "node:test";
import assert from "node:assert/strict";
import { serve, launch, phonePage, gameReady } from "./harness.mjs";

test("driving frames make no WebGL queries", async () => {
  const server = await serve();
  const chromium = await launch();
  try {
    const page = await phonePage(chromium.browser);
    await page.evaluateOnNewDocument(() => {
      window.glQueries = {};
      window.countGlQueries = false;
      const proto = WebGL2RenderingContext.prototype;
      for (const name of ["getParameter", "getError", "getShaderParameter", "getProgramParameter",
                          "getUniformLocation", "getFramebufferAttachmentParameter",
                          "checkFramebufferStatus", "getVertexAttrib", "getBufferParameter",
                          "getTexParameter", "getRenderbufferParameter", "readPixels"]) {
        const original = proto[name];
        proto[name] = function (...args) {
          if (window.countGlQueries) window.glQueries[name] = (window.glQueries[name] ?? 0) + 1;
          return original.apply(this, args);
        };
      }
    });
    await page.goto(server.url);
    await gameReady(page);
    // Past the consent, the first frames of the view (its pipeline builds then) and into a
    // drive, counted from there.
    await page.evaluate(() => loopline.run("click AgreementOn\nwait 2\nhold 0.5\n"));
    await page.evaluate(() => { window.countGlQueries = true; });
    await page.evaluate(() => loopline.run("hold 2\nwait 0.5\n"));
    const queries = await page.evaluate(() => window.glQueries);
    assert.deepEqual(queries, {});
  } finally {
    await chromium.close();
    server.stop();
  }
});
