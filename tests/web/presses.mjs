// Presses of every kind compared with the script's clicks, for the touch tests: each story is
// played twice from the same start, in browser contexts of their own so neither sees the
// other's storage, once clicked by the script and once pressed through the browser's own input
// (DevTools protocol), and each press must leave what the script's click of the same control
// leaves: the same money, levels, screens, settings and opened addresses.
import { before, after } from "node:test";
import assert from "node:assert/strict";
import { serve, launch, phonePage, gameReady, seedStore, viewports, buttonPoint, touchTap,
         mouseClick, waitFor } from "./harness.mjs";

/**
 * One server and one Chromium for all the stories of a test file: started before its first
 * test, closed after its last; { server, chromium, browser } once started.
 */
export function browserForTheFile() {
  const run = {};
  before(async () => {
    run.server = await serve();
    run.chromium = await launch();
    run.browser = run.chromium.browser;
  });
  after(async () => {
    await run.chromium?.close();
    run.server?.stop();
  });
  return run;
}

/** The finger's phone; its 9:16 view is letterboxed. */
export const phone =
  viewports.find((viewport) => viewport.width === 390 && viewport.height === 844);
/**
 * The script's page: the world does not depend on the page's size, and a small page renders
 * many times faster in SwiftShader, which leaves the machine to the finger's page.
 */
const scriptPage = { width: 360, height: 640, deviceScaleFactor: 1, isMobile: true,
                     hasTouch: true };

/** What a button press may change, from the page's dump and its window.open count. */
async function state(page) {
  const { dump, opens } =
    await page.evaluate(() => ({ dump: loopline.dump(), opens: window.opened.length }));
  const { ui } = dump;
  return {
    money: dump.money,
    levels: dump.levels,
    screens: { consent: ui.consent, loading: ui.loading_screen, settings: ui.settings,
               upgrade_menu: ui.upgrade_menu, blocker: ui.blocker, hints: ui.hint_stages },
    settings: { Sound: dump.prefs.Sound ?? 1, Vibration: dump.prefs.Vibration ?? 1,
                ConsentAccept: dump.prefs.ConsentAccept ?? 0 },
    urls_opened: dump.urls_opened,
    junctions: dump.junctions.map((junction) => [junction.name, junction.bought,
                                                 junction.Polozjenie]),
    purchase_points: dump.purchase_points.map((point) => [point.name, point.bought]),
    window_opens: opens,
    // A press on a button must not reach the view behind it and start the train.
    standing: dump.train.standing,
  };
}

const script = (page, text) => page.evaluate((t) => loopline.run(t), text);

/**
 * Where a player would press the named thing of the world, in the page's CSS pixels, as the
 * game finds it for the script's `tap` (the middle of its collider as the camera shows it).
 */
async function worldPoint(page, name) {
  return page.evaluate((n) => {
    const canvas = document.querySelector("#canvas").getBoundingClientRect();
    const at = loopline.locate(n);
    return { x: canvas.left + at.x, y: canvas.top + at.y };
  }, name);
}

/** Things of the world a press may reach, and how each is found on the screen. */
const worldTargets = new Set(["BuyNewRailTriggerPanel_1", "Povorot_1"]);

/**
 * A fresh page in a browser context of its own, started from `prefs`, with window.open
 * counted instead of opening a tab, and played until `setup` (a script) has ended.
 */
async function startPage(browser, server, viewport, { prefs, setup }) {
  const context = await browser.createBrowserContext();
  const page = await phonePage(context, viewport);
  await page.evaluateOnNewDocument(() => {
    window.opened = [];
    window.open = (url) => {
      window.opened.push(String(url));
      return null;
    };
  });
  if (prefs) await seedStore(page, prefs);
  await page.goto(server.url);
  await gameReady(page);
  // The consent buttons take presses only once the loading animation has stopped.
  if (!prefs?.ConsentAccept)
    await waitFor("the consent screen", async () => (await state(page)).screens.consent);
  if (setup) await script(page, setup);
  return { page, close: () => context.close() };
}

/**
 * Plays `presses` ([name, how] with how "script", "touch" or "mouse") on a page made by
 * startPage, each followed by 1.5 s of game time; the state before and after each. The
 * script clicks a button and taps a thing of the world (`worldTargets`) by its name. A press
 * given as { play: SCRIPT } is a stretch of play between two presses, the same on both pages
 * (a drive that brings the next target into sight), and is not compared.
 */
async function play({ browser, server }, start, presses, fingers = phone) {
  const viewport = presses.every(([, how]) => how === "script") ? scriptPage : fingers;
  const { page, close } = await startPage(browser, server, viewport, start);
  try {
    const seen = [];
    let before = await state(page);
    for (const [name, how] of presses) {
      if (typeof name === "object") {
        await script(page, name.play);
        before = await state(page);
        continue;
      }
      const inWorld = worldTargets.has(name);
      if (how === "script") await script(page, `${inWorld ? "tap" : "click"} ${name}\n`);
      else {
        const point = inWorld ? await worldPoint(page, name) : buttonPoint(viewport, name);
        await (how === "touch" ? touchTap : mouseClick)(page, point);
      }
      // Past the loading screen's second after a consent, with room for the frame or so by
      // which a press's lift reaches the world after the script's wait has begun.
      await script(page, "wait 1.5\n");
      const after = await state(page);
      seen.push({ name, how, before, after });
      before = after;
    }
    return seen;
  } finally {
    await close();
  }
}

/**
 * Plays the story clicked by the script and pressed by `how` (one of play's, per press where
 * an array) on `browser`, from pages of `server`; every press must leave the same state as the
 * script's, and the script's presses must each change something, or the comparison proves
 * nothing. `check(clicked, pressed)` asserts what the story must do besides. The presses go to
 * a page of `viewport`, by default the finger's phone.
 */
export async function pressesMatchTheScript({ browser, server }, start, names, how,
                                            check = () => {}, viewport = phone) {
  // Side by side: each page's world runs in real time whatever the other page does.
  const hows = names.map((name, k) => [name, Array.isArray(how) ? how[k] : how]);
  const [clicked, pressed] = await Promise.all([
    play({ browser, server }, start, names.map((name) => [name, "script"])),
    play({ browser, server }, start, hows, viewport),
  ]);
  for (const step of clicked)
    assert.notDeepEqual(step.after, step.before, `click ${step.name} changed nothing`);
  check(clicked, pressed);
  const differing = pressed.filter((step, k) => {
    try {
      assert.deepEqual(step.after, clicked[k].after);
      return false;
    } catch {
      return true;
    }
  });
  assert.deepEqual(
    differing.map((step) => `${step.how} ${step.name}`), [],
    differing.map((step) => {
      const k = pressed.indexOf(step);
      return `${step.how} ${step.name}: ${JSON.stringify(step.after)}\n  script click: ` +
             JSON.stringify(clicked[k].after);
    }).join("\n"));
}
