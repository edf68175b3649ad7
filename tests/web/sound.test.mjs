// The game's sound in the page: no AudioContext before the player's first touch, a running one
// from that touch on, whose output, an AudioWorkletNode (never the deprecated ScriptProcessorNode),
// carries the chug of a driven train; with Sound 0 the same drive is silent, and switching sound
// on in the settings brings the chug back; a hidden page sleeps its audio.
import { test } from "node:test";
import assert from "node:assert/strict";
import { serve, launch, phonePage, waitFor, gameReady, seedStore, int } from "./harness.mjs";

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/**
 * Listens to what the page sends to its speakers: every AudioContext it creates is kept in
 * window.heard.contexts, and everything connected to a context's destination also feeds an
 * analyser, read every 20 ms; window.heard.outputs names the kinds of those nodes,
 * window.heard.loud counts the reads with a sample above 0.01 and window.heard.peak keeps the
 * largest sample. window.heard.scriptProcessors counts the ScriptProcessorNodes made.
 */
async function listen(page) {
  await page.evaluateOnNewDocument(() => {
    const heard = { contexts: [], outputs: [], scriptProcessors: 0, loud: 0, peak: 0 };
    window.heard = heard;
    const Real = window.AudioContext;
    window.AudioContext = class extends Real {
      constructor(...options) {
        super(...options);
        heard.contexts.push(this);
      }
    };
    window.webkitAudioContext = window.AudioContext;
    const createScriptProcessor = BaseAudioContext.prototype.createScriptProcessor;
    BaseAudioContext.prototype.createScriptProcessor = function (...options) {
      ++heard.scriptProcessors;
      return createScriptProcessor.apply(this, options);
    };
    const connect = AudioNode.prototype.connect;
    AudioNode.prototype.connect = function (target, ...rest) {
      const result = connect.call(this, target, ...rest);
      if (target instanceof AudioDestinationNode) {
        heard.outputs.push(Object.prototype.toString.call(this).slice(8, -1));
        const analyser = this.context.createAnalyser();
        analyser.fftSize = 2048;
        connect.call(this, analyser);
        const samples = new Float32Array(analyser.fftSize);
        setInterval(() => {
          analyser.getFloatTimeDomainData(samples);
          const peak = samples.reduce((most, sample) => Math.max(most, Math.abs(sample)), 0);
          heard.peak = Math.max(heard.peak, peak);
          if (peak > 0.01) ++heard.loud;
        }, 20);
      }
      return result;
    };
  });
}

/** Holds a finger on the view until the train has driven for a while, then lifts it. */
async function driveByTouch(page) {
  const dump = () => page.evaluate(() => loopline.dump());
  const before = (await dump()).train.distance;
  const finger = await page.touchscreen.touchStart(180, 330);
  await waitFor("the train to drive", async () => !(await dump()).train.standing, 10000);
  await pause(1500);
  await finger.end();
  const driven = (await dump()).train.distance - before;
  assert.ok(driven > 1, `drove ${driven}`);
}

const heard = (page) => page.evaluate(() => ({
  contexts: window.heard.contexts.length,
  states: window.heard.contexts.map((context) => context.state),
  outputs: window.heard.outputs,
  scriptProcessors: window.heard.scriptProcessors,
  loud: window.heard.loud,
  peak: window.heard.peak,
}));

for (const sound of [1, 0]) {
  test(`sound ${sound}: the first touch starts the page's audio; a drive chugs while sound is on`,
       async () => {
    const server = await serve();
    const chromium = await launch();
    try {
      const page = await phonePage(chromium.browser);
      await seedStore(page, { ConsentAccept: int(1), Obuch: int(1), Sound: int(sound) });
      await listen(page);
      await page.goto(server.url);
      await gameReady(page);
      await page.evaluate(() => loopline.run("wait 1.5\n"));
      assert.equal((await heard(page)).contexts, 0, "an AudioContext before any touch");

      await driveByTouch(page);
      const first = await heard(page);
      assert.equal(first.contexts, 1, JSON.stringify(first));
      assert.deepEqual(first.outputs, ["AudioWorkletNode"], JSON.stringify(first));
      assert.equal(first.scriptProcessors, 0, JSON.stringify(first));
      if (sound === 1) {
        assert.deepEqual(first.states, ["running"]);
        assert.ok(first.loud > 0 && first.peak > 0.02, JSON.stringify(first));
        // A hidden page sleeps its audio.
        await (await chromium.browser.newPage()).bringToFront();
        await waitFor("the audio to sleep", async () =>
            (await heard(page)).states[0] === "suspended", 10000);
      } else {
        assert.equal(first.peak, 0, JSON.stringify(first));
        // Switched on in the settings, outside any gesture: the next drive is heard.
        await page.evaluate(() => loopline.run(
            "click SettingsOpen\nclick SoundOn\nclick SettingsClose\nwait 0.5\n"));
        await driveByTouch(page);
        const switched = await heard(page);
        assert.deepEqual(switched.states, ["running"]);
        assert.deepEqual(switched.outputs, ["AudioWorkletNode"], JSON.stringify(switched));
        assert.ok(switched.loud > 0 && switched.peak > 0.02, JSON.stringify(switched));
      }
      assert.deepEqual(page.consoleLines.filter((line) => /error|abort/i.test(line)), []);
    } finally {
      await chromium.close();
      server.stop();
    }
  });
}
