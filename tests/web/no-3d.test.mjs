// A browser whose GL cannot build the 3D view's shaders: one console line says so, and the
// screens play on over the sky, as the window does on such a GL.
import { test } from "node:test";
import assert from "node:assert/strict";
import { serve, launch, phonePage, gameReady, screenshot, share } from "./harness.mjs";

test("without the 3D view the screens still play, with one line on the console", async () => {
  const server = await serve();
  const chromium = await launch();
  try {
    const page = await phonePage(chromium.browser);
    await page.evaluateOnNewDocument(() => {
      // Every program of the 3D view fails to link; the screens' own program still builds.
      const proto = WebGL2RenderingContext.prototype;
      const sources = new WeakMap();
      const shaderSource = proto.shaderSource;
      proto.shaderSource = function (shader, source) {
        sources.set(shader, source);
        return shaderSource.call(this, shader, source);
      };
      const attached = new WeakMap();
      const attachShader = proto.attachShader;
      proto.attachShader = function (program, shader) {
        attached.set(program, [...(attached.get(program) ?? []), sources.get(shader) ?? ""]);
        return attachShader.call(this, program, shader);
      };
      const getProgramParameter = proto.getProgramParameter;
      proto.getProgramParameter = function (program, name) {
        const scene = !(attached.get(program) ?? []).some((s) => /u_texture/.test(s));
        if (name === this.LINK_STATUS && scene) return false;
        return getProgramParameter.call(this, program, name);
      };
    });
    await page.goto(server.url);
    await gameReady(page);
    await page.evaluate(() => loopline.run("click AgreementOn\nwait 1.5\n"));
    const dump = await page.evaluate(() => loopline.dump());
    assert.equal(dump.ui.consent, false);
    assert.equal(dump.ui.loading_screen, false);
    // The HUD over the sky: the money counter's dark panel at the top, no grass below.
    const shot = await screenshot(page);
    const dark = ([r, g, b]) => r < 60 && g < 60 && b < 80;
    const grass = ([r, g, b]) => g > r + 10 && g > b + 10;
    assert.ok(share(shot, { x0: 0.35, y0: 0.03, x1: 0.65, y1: 0.08 }, dark) > 0.3);
    assert.ok(share(shot, { x0: 0.1, y0: 0.3, x1: 0.9, y1: 0.9 }, grass) < 0.01);
    const said = page.consoleLines.filter((line) => /3D view cannot be drawn/.test(line));
    assert.equal(said.length, 1, page.consoleLines.join("\n"));
  } finally {
    await chromium.close();
    server.stop();
  }
});
