// How long each IndexedDB write of the progress takes to commit (strict durability, so on disk
// when it completes) in Debian's headless Chromium, from the transaction's start to its
// complete event, while a first run's fares and purchase land; and how long a change waits to
// be on disk when a write is still under way (a burst of fares). Usage, after scripts/web
// --build-only: node bench/web/idb-commit.mjs [runs]
import { serve, launch, phonePage, gameReady, firstRunToTheGuidesPurchase }
  from "../../tests/web/harness.mjs";

const runs = Number(process.argv[2] ?? 3);
const play = `${firstRunToTheGuidesPurchase}hold 2\n`;

const quantile = (values, q) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
};

const server = await serve();
try {
  for (let run = 0; run < runs; ++run) {
    const chromium = await launch();
    try {
      const page = await phonePage(chromium.browser);
      await page.goto(server.url);
      await gameReady(page);
      await page.evaluate((script) => loopline.run(script), play);
      // The last commit is under way when the script ends.
      await new Promise((resolve) => setTimeout(resolve, 1000));
      const commits = await page.evaluate(() => Module.looplineItems.commits);
      const ms = (v) => v.toFixed(1);
      console.log(`run ${run + 1}: ${commits.length} commits, median ${ms(quantile(commits, 0.5))} ms,` +
                  ` p90 ${ms(quantile(commits, 0.9))} ms, max ${ms(Math.max(...commits))} ms`);
    } finally {
      await chromium.close();
    }
  }
} finally {
  server.stop();
}
