// Times the page's cut and report (d88cut.cut, d88cut.info in headless
// Chromium) against the native programs on the demo image and on a 64 MiB
// image, as ratios of medians measured in one run, and gives the page's
// memory and the size of its one file. A benchmark, not a test: it judges
// nothing but prints the goals beside the figures (within 3x native, under
// 256 MiB, at most 2.5 MB).
//
//     node bench/web_compare.mjs [BUILD_WEB_DIR] [RUNS]
//
// BUILD_WEB_DIR is what `cmake --workflow --preset web` made (build-web).
import { execFileSync, spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync, copyFileSync } from "node:fs";
import { createRequire } from "node:module";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";

const build = resolve(process.argv[2] || "build-web");
const runs = Number(process.argv[3] || 11);
const require = createRequire(join(build, "npm", "index.js"));
const { chromium } = require("playwright-core");
const native = join(build, "native", "bin");
const page = join(build, "d88cut.html");
const scratch = mkdtempSync(join(build, "bench-"));

const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];

function images() {
  const demo = join(scratch, "demo.d88");
  execFileSync(join(native, "make_demo_image"), [demo], { stdio: "ignore" });
  const large = join(scratch, "large.d88");
  // The demo's disks again and again: 64 MiB of well-formed disks (only the
  // first 64 are read).
  const bytes = readFileSync(demo);
  const copies = Math.floor((64 << 20) / bytes.length);
  const all = Buffer.alloc(copies * bytes.length);
  for (let i = 0; i < copies; ++i) bytes.copy(all, i * bytes.length);
  writeFileSync(large, all);
  return [["demo", demo], ["64 MiB", large]];
}

function nativeMs(program, args, image) {
  const times = [];
  for (let i = 0; i < runs; ++i) {
    const cwd = mkdtempSync(join(scratch, "run-"));
    copyFileSync(image, join(cwd, "image.d88"));
    const start = process.hrtime.bigint();
    spawnSync(join(native, program), args, { cwd, stdio: "ignore" });
    times.push(Number(process.hrtime.bigint() - start) / 1e6);
    rmSync(cwd, { recursive: true, force: true });
  }
  return median(times);
}

const browser = await chromium.launch({
  executablePath: process.env.D88CUT_CHROMIUM || "/usr/bin/chromium",
  headless: true,
  args: ["--disable-gpu", "--no-first-run", "--disable-background-networking", "--disable-component-update",
         "--disable-sync", "--enable-precise-memory-info"],
});
try {
  const tab = await browser.newPage();
  await tab.goto(pathToFileURL(page).href);
  await tab.waitForSelector("body[data-ready=yes]");
  console.log(`${"image".padEnd(10)}${"measure".padEnd(26)}${"page".padStart(12)}${"native".padStart(12)}${"ratio".padStart(8)}  goal`);
  const chosen = images();
  // The page reads each image itself, through its file input.
  await tab.setInputFiles("#files", chosen.map(([, path]) => path));
  await tab.locator("article.image").nth(chosen.length - 1).waitFor({ timeout: 120000 });
  for (const [index, [label, image]] of chosen.entries()) {
    const web = await tab.evaluate(([i, n]) => {
      const image = d88cutPage.images[i].bytes;
      const median = (v) => v.slice().sort((a, b) => a - b)[Math.floor(v.length / 2)];
      const cut = [], info = [];
      for (let i = 0; i < n; ++i) {
        let start = performance.now();
        d88cut.cut(image, "", "image.d88");
        cut.push(performance.now() - start);
        start = performance.now();
        d88cut.info(image, { name: "image.d88" });
        info.push(performance.now() - start);
      }
      return { cut: median(cut), info: median(info), heap: performance.memory ? performance.memory.usedJSHeapSize : 0,
               wasm: d88cut.memoryBytes() };
    }, [index, runs]);
    const cut = nativeMs("d88cut", ["image.d88"], image);
    const info = nativeMs("d88info", ["--json", "image.d88"], image);
    const row = (measure, mine, theirs) =>
      console.log(`${label.padEnd(10)}${measure.padEnd(26)}${mine.toFixed(1).padStart(12)}${theirs.toFixed(1).padStart(12)}` +
        `${(mine / theirs).toFixed(2).padStart(8)}  <= 3`);
    row("cut, median ms", web.cut, cut);
    row("report (JSON), median ms", web.info, info);
    const memory = (web.heap + web.wasm) / (1 << 20);
    console.log(`${label.padEnd(10)}${"JS heap + wasm, MiB".padEnd(26)}${memory.toFixed(1).padStart(12)}${"".padStart(20)}  < 256`);
  }
  const size = statSync(page).size;
  console.log(`${"page".padEnd(10)}${"d88cut.html, bytes".padEnd(26)}${String(size).padStart(12)}${"".padStart(20)}  <= 2500000`);
  console.log(`(${runs} runs each; the page's calls run in the page, the native programs as whole processes)`);
} finally {
  await browser.close();
  rmSync(scratch, { recursive: true, force: true });
}
