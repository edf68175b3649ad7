// BM_AutoplayHour twice in one run: natively (build/bench/bench/game_bench) and compiled to
// WebAssembly in a page of headless Chromium (bench/web/autoplay_hour.cpp, the same hour of the
// same code), each as simulated seconds per wall-clock second. Builds both first.
// Usage: node bench/web/autoplay-hour.mjs [hours], after scripts/web --build-only; the page
// times `hours` hours (default 3, as the native benchmark does), each from a first start. Exits
// 1 when the page misses 1,000 times real time or its hour ends otherwise than the native one.
import { execFileSync } from "node:child_process";
import { existsSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { serve, launch, waitFor } from "../../tests/web/harness.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const webBuild = path.join(root, "build/web-build");
const pageDir = path.join(webBuild, "autoplay-bench");
const nativeBench = path.join(root, "build/bench/bench/game_bench");
const hours = Number(process.argv[2] ?? 3);
const limit = 1000;

const run = (command, args) =>
  execFileSync(command, args, { cwd: root, stdio: ["ignore", "inherit", "inherit"],
                                env: { ...process.env, NODE_PATH: "/usr/share/nodejs" } });

function build() {
  if (!existsSync(path.join(webBuild, "CMakeCache.txt")))
    throw new Error(`${webBuild} is not configured: run scripts/web --build-only first`);
  run("cmake", ["--build", webBuild, "-j", "6", "--target", "loopline_autoplay_bench"]);
  if (!existsSync(path.join(root, "build/bench/CMakeCache.txt"))) run("cmake", ["--preset", "bench"]);
  run("cmake", ["--build", "--preset", "bench", "-j", "6", "--target", "game_bench"]);
}

/** The native benchmark's own figure: { ratio, money, hours }. */
function native() {
  const text = execFileSync(nativeBench, ["--benchmark_filter=^BM_AutoplayHour/",
                                          "--benchmark_format=json"], { cwd: root });
  const [result] = JSON.parse(text).benchmarks;
  return { ratio: result.sim_seconds_per_wall_second, money: result.money_after_hour,
           hours: result.iterations };
}

/** Each hour the page played, as loopline_autoplay_hour() reports it. */
async function page() {
  const server = await serve(pageDir);
  const chromium = await launch();
  try {
    const tab = await chromium.browser.newPage();
    const errors = [];
    tab.on("pageerror", (error) => errors.push(error.message));
    tab.on("console", (message) => {
      // The page has no icon; Chromium asks for one anyway.
      if (message.type() === "error" && !message.location().url?.endsWith("/favicon.ico"))
        errors.push(message.text());
    });
    await tab.goto(server.url);
    await waitFor("the benchmark's page", () => tab.evaluate(() => window.Module?.ready === true));
    const runs = [];
    for (let i = 0; i < hours; ++i) {
      const hour = JSON.parse(await tab.evaluate(
        () => Module.ccall("loopline_autoplay_hour", "string", [], [])));
      if (hour.error) throw new Error(`the page's hour failed: ${hour.error}`);
      runs.push(hour);
    }
    if (errors.length) throw new Error(`the page reported: ${errors.join("; ")}`);
    return runs;
  } finally {
    await chromium.close();
    server.stop();
  }
}

const whole = (x) => Math.round(x).toLocaleString("en-US");

build();
const nativeFigure = native();
const hoursPlayed = await page();
const wall = hoursPlayed.reduce((sum, hour) => sum + hour.wall_seconds, 0);
const webRatio = hoursPlayed.reduce((sum, hour) => sum + hour.sim_seconds, 0) / wall;
const last = hoursPlayed[hoursPlayed.length - 1];
for (const hour of hoursPlayed.filter((h) => h.stuck)) console.log(`page: autoplay stuck: ${hour.stuck}`);
console.log(`native BM_AutoplayHour: ${whole(nativeFigure.ratio)} simulated s per wall s` +
            ` (${nativeFigure.hours} hours), money after the hour ${nativeFigure.money.toFixed(0)}`);
console.log(`WebAssembly in headless Chromium: ${whole(webRatio)} simulated s per wall s` +
            ` (${hoursPlayed.length} hours: ${hoursPlayed.map((h) => h.wall_seconds.toFixed(2)).join(" ")} s),` +
            ` money after the hour ${last.money.toFixed(0)}`);
console.log(`page / native ${(webRatio / nativeFigure.ratio).toFixed(2)};` +
            ` page ${webRatio >= limit ? "meets" : "misses"} the limit of ${whole(limit)}x real time`);
// Another end means another hour was played, and the two figures time different work.
const samePlay = hoursPlayed.every((hour) => Math.abs(hour.money - nativeFigure.money) < 0.5);
if (!samePlay) console.log("the page's hour ended with other money than the native one");
process.exitCode = webRatio >= limit && samePlay ? 0 : 1;
