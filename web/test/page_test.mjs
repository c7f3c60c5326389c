// The page in a real browser (Debian's chromium, driven by playwright-core;
// nothing downloads a browser): loaded from file:// and from a server on
// 127.0.0.1, images chosen through its own file input, and for each image and
// letter the API's status, console bytes and files, the zip's members and the
// report's JSON held against the Linux build's d88cut and d88info. Every
// request the page makes is recorded: none may leave the page's own file. The
// file input and "Cut" are used with Tab and Enter alone. Screenshots of the
// report of the demo image and of a damaged image go to the build folder.
//
//     node page_test.mjs PAGE NATIVE_BIN SCRATCH NODE_MODULES [REAL_IMAGES_DIR]
import { execFileSync, spawnSync } from "node:child_process";
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { createRequire } from "node:module";
import { basename, dirname, join, resolve } from "node:path";
import { isDeepStrictEqual } from "node:util";
import { pathToFileURL } from "node:url";

const [pageArg, nativeArg, scratchArg, modules, realImages] = process.argv.slice(2);
if (!pageArg || !nativeArg || !scratchArg || !modules) {
  console.error("usage: node page_test.mjs PAGE NATIVE_BIN SCRATCH NODE_MODULES [REAL_IMAGES_DIR]");
  process.exit(2);
}
// The libraries as the build installed them.
const require = createRequire(join(dirname(resolve(modules)), "index.js"));
const { chromium } = require("playwright-core");
const fflate = require("fflate");
const page = resolve(pageArg);
const nativeBin = resolve(nativeArg);
const scratch = resolve(scratchArg);
rmSync(scratch, { recursive: true, force: true });
mkdirSync(join(scratch, "images"), { recursive: true });
mkdirSync(join(scratch, "screenshots"), { recursive: true });

let failures = 0;
function check(holds, what, detail = "") {
  if (!holds) {
    failures += 1;
    console.error("FAILED: " + what + (detail ? "\n  " + detail : ""));
  }
}

// The browser: on PATH, or where D88CUT_CHROMIUM says.
function browserPath() {
  if (process.env.D88CUT_CHROMIUM) return process.env.D88CUT_CHROMIUM;
  for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
    const found = spawnSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" });
    if (found.status === 0) return found.stdout.trim();
  }
  throw new Error("no chromium on PATH; set D88CUT_CHROMIUM");
}

// The images: the demo, the real images, and damaged ones made from the demo.
function images() {
  const dir = join(scratch, "images");
  const demo = join(dir, "demo.d88");
  execFileSync(join(nativeBin, "make_demo_image"), [demo], { stdio: "ignore" });
  const bytes = readFileSync(demo);
  const made = [demo];
  const write = (name, data) => {
    writeFileSync(join(dir, name), data);
    made.push(join(dir, name));
  };
  const damaged = Buffer.from(bytes.subarray(0, 348848));
  damaged[0x1a] = 0x10;                                   // write-protected
  damaged.writeUInt32LE(0, 0x20 + 4 * 22);                // track 22 lost
  damaged[688 + 20 * 4352 + 6 * 272 + 8] = 0xb0;          // R 7 of track 20: a data CRC error
  write("damaged.d88", damaged);
  write("cut-short.d88", bytes.subarray(0, 700000));      // Disk B cut off
  write("not-d88.png", Buffer.from("89504e470d0a1a0a0000000d4948445200000001", "hex"));
  write("empty.d88", Buffer.alloc(0));
  write("notes.txt", Buffer.from("Disk A holds the songs; Disk B the driver.\n".repeat(40)));
  write("\u30c7\u30a3\u30b9\u30af.d88", bytes.subarray(348848, 697696));  // "ディスク.d88": Disk B alone
  if (realImages && existsSync(realImages)) {
    for (const name of readdirSync(realImages).sort()) {
      if (/\.d(88|77)$/i.test(name)) {
        copyFileSync(join(realImages, name), join(dir, name));
        made.push(join(dir, name));
      }
    }
  }
  return made;
}

// The Linux build on an image standing under its own name in a fresh folder.
function native(program, args, image) {
  const cwd = mkdtempSync(join(scratch, "native-"));
  const name = basename(image);
  copyFileSync(image, join(cwd, name));
  const run = spawnSync(join(nativeBin, program), args.map((a) => (a === "IMAGE" ? name : a)), { cwd });
  const files = readdirSync(cwd).filter((f) => f !== name).sort().map((f) => ({ name: f, bytes: readFileSync(join(cwd, f)) }));
  rmSync(cwd, { recursive: true, force: true });
  return { status: run.status, stdout: run.stdout, stderr: run.stderr, files };
}

const same = (a, b) => Buffer.compare(Buffer.from(a), Buffer.from(b)) === 0;

async function openPage(browser, url, requests) {
  const context = await browser.newContext({ acceptDownloads: true });
  const tab = await context.newPage();
  tab.on("request", (request) => requests.push(request.url()));
  tab.on("pageerror", (error) => check(false, "no error in the page", String(error)));
  // The console stays clean: a refused request (the page fetching its own
  // data: URL, say) would show there.
  tab.on("console", (message) => check(message.type() !== "error", "no error in the console", message.text()));
  await tab.goto(url);
  await tab.waitForSelector("body[data-ready=yes]");
  return { context, tab };
}

async function compareImages(tab, paths, label) {
  await tab.setInputFiles("#files", paths);
  await tab.locator("article.image").nth(paths.length - 1).waitFor();
  for (let i = 0; i < paths.length; ++i) {
    const name = basename(paths[i]);
    for (const letter of ["", "a", "b", "c"]) {
      const where = `${label}: ${name}${letter ? " with letter " + letter : ""}`;
      const web = await tab.evaluate(([index, l]) => {
        const image = d88cutPage.images[index];
        const cut = d88cut.cut(image.bytes, l, image.file.name);
        const info = d88cut.infoLine(image.bytes, { letter: l, name: image.file.name });
        const tracked = d88cut.infoLine(image.bytes, { letter: l, name: image.file.name, tracks: true });
        const listed = d88cut.infoLine(image.bytes, { letter: l, name: image.file.name, files: true });
        return {
          listed: listed.line,
          status: cut.status, stdout: Array.from(cut.stdout), stderr: Array.from(cut.stderr),
          files: cut.files.map((f) => ({ name: f.name, bytes: Array.from(f.bytes) })),
          infoStatus: info.status, info: info.line, tracked: tracked.line,
        };
      }, [i, letter]);
      const cut = native("d88cut", letter ? ["IMAGE", letter] : ["IMAGE"], paths[i]);
      check(web.status === cut.status, `${where}: d88cut's status`, `${web.status} != ${cut.status}`);
      check(same(web.stdout, cut.stdout), `${where}: d88cut's standard output`);
      check(same(web.stderr, cut.stderr), `${where}: d88cut's standard error`,
        Buffer.from(web.stderr).toString("latin1") + " | " + cut.stderr.toString("latin1"));
      check(web.files.length === cut.files.length && web.files.every((f, k) => f.name === cut.files[k].name && same(f.bytes, cut.files[k].bytes)),
        `${where}: d88cut's files`, web.files.map((f) => f.name).join(",") + " | " + cut.files.map((f) => f.name).join(","));
      const infoArgs = ["--json", ...(letter ? ["--letter", letter] : []), "--", "IMAGE"];
      const info = native("d88info", infoArgs, paths[i]);
      check(web.infoStatus === info.status, `${where}: d88info's status`);
      check(isDeepStrictEqual(JSON.parse(web.info), JSON.parse(info.stdout.toString("utf8"))), `${where}: d88info's JSON`);
      check(web.info === info.stdout.toString("utf8"), `${where}: d88info's JSON, byte for byte`);
      const tracked = native("d88info", ["--tracks", ...infoArgs], paths[i]);
      check(web.tracked === tracked.stdout.toString("utf8"), `${where}: d88info --tracks, byte for byte`);
      const listed = native("d88info", ["--files", ...infoArgs], paths[i]);
      check(web.listed === listed.stdout.toString("utf8"), `${where}: d88info --files, byte for byte`);
    }
  }
}

// What the page says of each image agrees with the programs: no text of
// nothing, the image's verdict as d88info --check=dump judges (the dump's),
// each disk's as its JSON says, and no Cut for a file that is no D88 image.
async function verdicts(tab, paths, label) {
  const shown = await tab.evaluate(() => {
    const empty = [];
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT, {
      acceptNode: (node) => (["SCRIPT", "STYLE"].includes(node.parentNode.nodeName) ? NodeFilter.FILTER_REJECT : NodeFilter.FILTER_ACCEPT),
    });
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      if (/(^|[^A-Za-z])(null|undefined)([^A-Za-z]|$)/.test(node.textContent)) empty.push(node.textContent);
    }
    const cards = [...document.querySelectorAll("article.image")].map((card) => ({
      verdict: card.dataset.verdict,
      cut: card.querySelector("button.cut-button") !== null,
      disks: [...card.querySelectorAll("section.disk")].map((d) => d.dataset.verdict),
    }));
    return { empty, cards };
  });
  check(shown.empty.length === 0, `${label}: no text says null or undefined`, shown.empty.join(" | "));
  for (let i = 0; i < paths.length; ++i) {
    const name = basename(paths[i]);
    const card = shown.cards[i];
    const checked = native("d88info", ["--check=dump", "--", "IMAGE"], paths[i]).status;
    const json = JSON.parse(native("d88info", ["--json", "--", "IMAGE"], paths[i]).stdout.toString("utf8"));
    const notD88 = json.anomalies.some((a) => a.kind === "not-d88");
    const expected = checked === 1 ? "unreadable" : notD88 ? "not-d88" : checked === 3 ? "damaged"
      : json.disks.some((d) => d.handled_as) ? "sound" : "nothing";
    check(card.verdict === expected, `${label}: ${name}: the image's verdict follows --check=dump`, `${card.verdict} != ${expected}`);
    check(card.cut === !notD88, `${label}: ${name}: Cut is offered only for a D88 image`);
    const disks = notD88 ? [] : json.disks.map((d) => {
      if (d.read_failed) return "unreadable";
      if (d.verdict === "damaged") return "damaged";
      return d.handled_as ? "sound" : "passed-over";
    });
    check(isDeepStrictEqual(card.disks, disks), `${label}: ${name}: each disk's verdict agrees with the JSON`,
      card.disks.join(",") + " | " + disks.join(","));
  }
  for (const name of ["not-d88.png", "empty.d88", "notes.txt"]) {
    check(paths.some((p) => basename(p) === name), `${label}: ${name} is among the images`);
  }
}

// After Cut the result is in view with the focus, the zip before the files;
// files asked for fast all arrive.
async function cutResult(tab) {
  const card = tab.locator("article.image").first();
  await card.locator("button.cut-button").click();
  await card.locator(".cut-summary").waitFor();
  const placed = await tab.evaluate(() => {
    const summary = document.querySelector("#image-0 .cut-summary");
    const box = summary.getBoundingClientRect();
    const zip = document.querySelector("#image-0 button.zip");
    const list = document.querySelector("#image-0 ul.outputs");
    return {
      focused: document.activeElement === summary,
      inView: box.top >= 0 && box.bottom <= window.innerHeight,
      zipFirst: (zip.compareDocumentPosition(list) & Node.DOCUMENT_POSITION_FOLLOWING) !== 0,
      status: document.querySelector("#progress-label").textContent,
      text: summary.textContent,
    };
  });
  check(placed.focused, "after Cut the result summary has the focus");
  check(placed.inView, "after Cut the result summary is in view");
  check(placed.zipFirst, "the zip comes before the files one by one");
  check(placed.status === placed.text && placed.text.startsWith("Cut: 27 files written: DRIVER, MUS100, "),
    "the status line says what the cut wrote", placed.status);
  const buttons = card.locator("ul.outputs button");
  const asked = 8;
  const arrived = [];
  const onDownload = (download) => arrived.push(download.suggestedFilename());
  tab.on("download", onDownload);
  for (let i = 0; i < asked; ++i) await buttons.nth(i).click();
  for (let wait = 0; wait < 100 && arrived.length < asked; ++wait) await tab.waitForTimeout(100);
  tab.off("download", onDownload);
  check(arrived.length === asked, `${asked} files asked for fast all arrive`, arrived.join(","));
}

// Each disk as a picture: one cell a record, the 27 files of the demo
// outlined, the damaged image's bad cells and lost track in their states; in
// the page, the map opens and the arrow keys walk its cells.
async function maps(tab) {
  const drawn = await tab.evaluate(() => {
    const parse = (svg) => new DOMParser().parseFromString(svg, "image/svg+xml").documentElement;
    const of = (index) => {
      const image = d88cutPage.images[index];
      const report = JSON.parse(d88cut.infoLine(image.bytes, { name: image.file.name }).line);
      return d88cut.maps(image.bytes, { name: image.file.name }).map((m, i) => {
        const svg = parse(m.svg);
        const cell = (track, r) => svg.querySelector(`g.track[data-track="${track}"] rect.cell[data-r="${r}"]`);
        return {
          disk: m.disk,
          wellFormed: svg.nodeName === "svg",
          cells: svg.querySelectorAll("rect.cell").length,
          records: report.disks[i].records,
          files: [...new Set([...svg.querySelectorAll("rect.file")].map((f) => f.dataset.file))].sort(),
          crc: cell(20, 7) ? cell(20, 7).dataset.state : null,
          sound: cell(20, 6) ? cell(20, 6).dataset.state : null,
          absent: svg.querySelector('g.track[data-track="22"] rect.absent') !== null,
        };
      });
    };
    return { demo: of(0), damaged: of(1) };
  });
  const demoFiles = native("d88cut", ["IMAGE"], paths[0]).files.map((f) => f.name).sort();
  check(drawn.demo.length === 3 && drawn.demo.every((m) => m.wellFormed && m.cells === m.records),
    "each disk of the demo is drawn, one cell a record", JSON.stringify(drawn.demo.map((m) => [m.cells, m.records])));
  const outlined = drawn.demo.flatMap((m) => m.files).sort();
  check(isDeepStrictEqual(outlined, demoFiles), "the demo's 27 files are outlined", outlined.join(","));
  const damaged = drawn.damaged[0];
  check(damaged.crc === "data-crc" && damaged.sound === "sound", "the damaged image's bad cell is a data CRC error",
    `${damaged.crc}, ${damaged.sound}`);
  check(damaged.absent, "the damaged image's lost track is drawn absent");

  const card = tab.locator("#image-0");
  await card.locator("details.map summary").first().click();
  await card.locator("details.map svg").first().waitFor();
  const first = card.locator("details.map svg rect.cell").first();
  await first.focus();
  await tab.keyboard.press("ArrowRight");
  const walked = await tab.evaluate(() => {
    const focused = document.activeElement;
    const told = document.querySelector("#image-0 .map-cell").textContent;
    return { r: focused && focused.dataset ? focused.dataset.r : null, told };
  });
  check(walked.r !== null && walked.told.startsWith("track 0: C 0, H 0, R "), "the arrow keys move among the cells, each told",
    JSON.stringify(walked));
  await card.locator("details.map").first().screenshot({ path: join(scratch, "screenshots", "map-demo.png") });
  const damagedCard = tab.locator("#image-1");
  await damagedCard.locator("details.map summary").first().click();
  await damagedCard.locator("details.map .map-picture svg").first().waitFor();
  // It opens at its damage, the focus on the CRC error of track 20, with the
  // legend kept above the rows.
  const opened = await tab.evaluate(() => {
    const box = document.querySelector("#image-1 .map-picture");
    const start = box.querySelector('rect.cell[tabindex="0"]');
    const cell = start.getBoundingClientRect(), view = box.getBoundingClientRect();
    return {
      state: start.dataset.state, track: start.closest("g.track").dataset.track,
      inView: cell.top >= view.top && cell.bottom <= view.bottom, scrolled: box.scrollTop > 0,
      legend: document.querySelectorAll("#image-1 .map-legend svg g.legend rect").length,
      legendInPicture: box.querySelectorAll("g.legend").length > 0 && box.scrollTop === 0,
    };
  });
  check(opened.state === "data-crc" && opened.track === "20" && opened.inView && opened.scrolled,
    "a map opens at its first damaged cell, in view and with the focus", JSON.stringify(opened));
  check(opened.legend > 0, "the legend stays above the rows", JSON.stringify(opened));
  await damagedCard.locator("details.map").first().screenshot({ path: join(scratch, "screenshots", "map-damaged.png") });
}

// A folder, a zip and a 7z of it (and the zip under a name of no suffix), dropped into the page: one row an image,
// each with the verdict d88info --summary gives, the totals the same; a row
// opens to its disks and their pictures.
async function collections(browser, url) {
  const parent = join(scratch, "collection");
  const shelf = join(parent, "shelf");
  mkdirSync(join(shelf, "set"), { recursive: true });
  for (const p of paths.slice(0, 6)) copyFileSync(p, join(shelf, "set", basename(p)));
  copyFileSync(paths[0], join(shelf, "top.d88"));
  execFileSync("bsdtar", ["-a", "-cf", join(parent, "shelf.zip"), "-C", parent, "shelf"]);
  execFileSync("bsdtar", ["--format", "7zip", "-cf", join(parent, "shelf.7z"), "-C", parent, "shelf"]);
  // An archive is told by its first bytes, as d88info tells it, whatever its name.
  copyFileSync(join(parent, "shelf.zip"), join(parent, "shelf-backup"));
  const summary = (arg) => {
    const run = spawnSync(join(nativeBin, "d88info"), ["--summary", "--json", "--", arg], { cwd: parent });
    const lines = run.stdout.toString("utf8").split("\n").filter((l) => l !== "").map((l) => JSON.parse(l));
    const totals = lines.pop().totals;
    return { lines, totals };
  };
  for (const [label, input, files, arg] of [["folder", "#folder", shelf, "shelf"], ["zip", "#files", join(parent, "shelf.zip"), "shelf.zip"],
    ["7z", "#files", join(parent, "shelf.7z"), "shelf.7z"], ["zip of no suffix", "#files", join(parent, "shelf-backup"), "shelf-backup"]]) {
    const context = await browser.newContext();
    const tab = await context.newPage();
    tab.on("pageerror", (error) => check(false, `${label}: no error in the page`, String(error)));
    tab.on("console", (message) => check(message.type() !== "error", `${label}: no error in the console`, message.text()));
    await tab.goto(url);
    await tab.waitForSelector("body[data-ready=yes]");
    await tab.setInputFiles(input, files);
    await tab.locator("table.collection").waitFor();
    const rows = await tab.evaluate(() => d88cutPage.collection.rows.map((r) => ({ source: r.line.source, verdict: r.line.verdict })));
    const shownVerdicts = await tab.evaluate(() => [...document.querySelectorAll("tr.row")].map((r) => r.dataset.verdict));
    const totals = await tab.evaluate(() => d88cutPage.collection.totals);
    const native = summary(arg);
    check(isDeepStrictEqual(rows, native.lines.map((l) => ({ source: l.source, verdict: l.verdict }))),
      `${label}: the rows and their verdicts are d88info --summary's`, JSON.stringify(rows).slice(0, 400));
    check(isDeepStrictEqual(shownVerdicts, native.lines.map((l) => l.verdict)), `${label}: each row shows its verdict`);
    const { seconds: a, ...pageTotals } = totals || {};
    const { seconds: b, ...nativeTotals } = native.totals;
    check(isDeepStrictEqual(pageTotals, nativeTotals), `${label}: the totals are d88info --summary's`, JSON.stringify(totals));
    // demo, damaged, cut-short, empty.d88 and top.d88; the PNG and the text are skipped.
    check(rows.length === 5 && totals.skipped === 2, `${label}: every image is found, the rest skipped`, String(rows.length));
    if (label === "zip") {
      await tab.locator("#collection").screenshot({ path: join(scratch, "screenshots", "collection.png") });
      // The totals come first; a filter shows the rows of one verdict.
      const first = await tab.evaluate(() => document.querySelector("#collection").firstElementChild.className);
      check(first === "totals", "the totals come before the rows", first);
      await tab.selectOption("#verdict-filter", "damaged");
      const damagedRows = await tab.evaluate(() => [...document.querySelectorAll("tr.row")].map((r) => r.dataset.verdict));
      const wanted = native.lines.filter((l) => l.verdict === "damaged").length;
      check(damagedRows.length === wanted && damagedRows.every((v) => v === "damaged"), "the filter shows the damaged rows alone",
        JSON.stringify(damagedRows));
      await tab.selectOption("#verdict-filter", "");
    }
    // The first row opens to its disks and their pictures.
    await tab.locator("#row-0").click();
    await tab.locator("tr.opened details.map summary").first().click();
    await tab.locator("tr.opened details.map svg").first().waitFor({ timeout: 10000 }).catch(() => {});
    const opened = await tab.evaluate(() => document.querySelectorAll("tr.opened details.map svg rect.cell").length);
    check(opened > 0, `${label}: an opened row shows its disk's picture`, String(opened));
    await context.close();
  }
  // One page holds a second and a third collection: each choice gives its own rows.
  const context = await browser.newContext();
  const tab = await context.newPage();
  tab.on("pageerror", (error) => check(false, "collections in turn: no error in the page", String(error)));
  await tab.goto(url);
  await tab.waitForSelector("body[data-ready=yes]");
  for (const [label, input, files, arg] of [["zip", "#files", join(parent, "shelf.zip"), "shelf.zip"],
    ["7z", "#files", join(parent, "shelf.7z"), "shelf.7z"], ["folder", "#folder", shelf, "shelf"]]) {
    await tab.setInputFiles(input, files);
    await until(tab, (first) => {
      const rows = d88cutPage.collection ? d88cutPage.collection.rows : [];
      const source = rows.length > 0 ? rows[0].line.source[0] : "";
      return (source === first || source.startsWith(first + "/")) && !source.startsWith(first + ".");
    }, arg);
    const rows = await tab.evaluate(() => d88cutPage.collection.rows.map((r) => ({ source: r.line.source, verdict: r.line.verdict })));
    const native = summary(arg);
    check(isDeepStrictEqual(rows, native.lines.map((l) => ({ source: l.source, verdict: l.verdict }))),
      `collections in turn: ${label}'s rows are d88info --summary's`, JSON.stringify(rows).slice(0, 400));
  }
  await context.close();
}

// Collections whose members are named in Japanese, as the tools that make
// them store the names: CP932 in a zip of Japanese Windows and in an LHA of
// Japanese LHA (jlha with its encoding set to MS932), bytes of no encoding in
// a tar, UTF-8 flagged in a zip (and CP932 bytes under that flag), UTF-16 in
// a 7z, a cabinet and an ISO's Joliet names. Each row's source is what
// d88info --summary --json gives, and the page reads a collection after
// them as it reads it first.
async function japaneseNames(browser, url) {
  const dir = join(scratch, "japanese");
  mkdirSync(dir, { recursive: true });
  const demo = readFileSync(paths[0]);
  const game = "\u30b2\u30fc\u30e0.d88";                // ゲーム.d88
  const star = "\u661f\u306e\u8ff7\u5bae.d88";         // 星の迷宮.d88
  writeFileSync(join(dir, game), demo.subarray(0, 348848));
  writeFileSync(join(dir, star), demo.subarray(348848, 697696));
  const env = { ...process.env, LANG: "C.UTF-8", LC_ALL: "C.UTF-8" };
  const tool = (command, args) => spawnSync(command, args, { cwd: dir, env, stdio: "ignore" }).status === 0;
  const made = [];
  const make = (name, command, args) => {
    if (tool(command, args) && existsSync(join(dir, name))) made.push(name);
    else check(false, `japanese names: ${name} is made by ${command}`);
  };
  make("cp932.zip", "bsdtar", ["--format", "zip", "--options", "zip:hdrcharset=CP932", "-cf", "cp932.zip", game, star]);
  make("utf8.zip", "bsdtar", ["--format", "zip", "-cf", "utf8.zip", game, star]);
  make("set.7z", "bsdtar", ["--format", "7zip", "-cf", "set.7z", game, star]);
  make("set.iso", "bsdtar", ["--format", "iso9660", "-cf", "set.iso", game, star]);
  make("set.cab", "gcab", ["-c", "set.cab", game, star]);
  const lha = spawnSync("jlha", ["a", "sjis.lzh", star, game], {
    cwd: dir, env: { ...env, JAVA_TOOL_OPTIONS: "-Dlha.encoding=MS932" }, stdio: "ignore" });
  check(lha.status === 0, "japanese names: jlha makes an LHA of Shift_JIS names");
  made.push("sjis.lzh");
  // A name of bytes that no encoding reads.
  mkdirSync(join(dir, "raw"), { recursive: true });
  writeFileSync(Buffer.concat([Buffer.from(join(dir, "raw") + "/"), Buffer.from([0xff, 0xfe, 0xfd]), Buffer.from(".d88")]),
    demo.subarray(0, 348848));
  make("raw.tar", "bsdtar", ["--format", "ustar", "-cf", "raw.tar", "-C", "raw", "."]);
  // The UTF-8 flag over CP932 bytes: bit 11 of each header's flags.
  const flagged = Buffer.from(readFileSync(join(dir, "cp932.zip")));
  for (let at = 0; at + 4 <= flagged.length; ++at) {
    if (flagged[at] === 0x50 && flagged[at + 1] === 0x4b && flagged[at + 2] === 3 && flagged[at + 3] === 4) flagged[at + 7] |= 0x08;
    if (flagged[at] === 0x50 && flagged[at + 1] === 0x4b && flagged[at + 2] === 1 && flagged[at + 3] === 2) flagged[at + 9] |= 0x08;
  }
  writeFileSync(join(dir, "flagged.zip"), flagged);
  made.push("flagged.zip");
  const summary = (arg, cwd = dir) => {
    const run = spawnSync(join(nativeBin, "d88info"), ["--summary", "--json", "--", arg], { cwd });
    const lines = run.stdout.toString("utf8").split("\n").filter((l) => l !== "").map((l) => JSON.parse(l));
    lines.pop();
    return lines.map((l) => ({ source: l.source, source_escaped: l.source_escaped, verdict: l.verdict }));
  };
  const context = await browser.newContext();
  const tab = await context.newPage();
  tab.on("pageerror", (error) => check(false, "japanese names: no error in the page", String(error)));
  await tab.goto(url);
  await tab.waitForSelector("body[data-ready=yes]");
  for (const name of [...made, "shelf.zip"]) {
    const file = name === "shelf.zip" ? join(scratch, "collection", "shelf.zip") : join(dir, name);
    const native = name === "shelf.zip" ? summary(name, join(scratch, "collection")) : summary(name);
    await tab.setInputFiles("#files", file);
    const arrived = await until(tab, (expected) => {
      const c = d88cutPage.collection;
      return c && c.totals && c.rows.length === expected.length && c.rows.every((r, i) => r.line.source[0] === expected[i].source[0]);
    }, native);
    const rows = await tab.evaluate(() => d88cutPage.collection ? d88cutPage.collection.rows.map(
      (r) => ({ source: r.line.source, source_escaped: r.line.source_escaped, verdict: r.line.verdict })) : []);
    check(arrived && isDeepStrictEqual(rows, native), `japanese names: ${name}'s rows are d88info --summary's`,
      JSON.stringify(rows).slice(0, 600) + " / " + JSON.stringify(native).slice(0, 600));
    check(native.every((l) => l.source.every((part) => part !== "")), `japanese names: every member of ${name} has a name`,
      JSON.stringify(native));
  }
  await context.close();
}

// DATs chosen in the page: each image's fingerprints and what the DATs say
// of them, as d88info --dat says it; a collection's rows name their entries;
// a DAT that cannot be read is said, and none is kept.
// Polls `predicate` (given `arg`) in the tab for up to a minute: the page's
// policy runs no script made of a string, which waitForFunction is.
async function until(tab, predicate, arg) {
  for (let i = 0; i < 600; ++i) {
    if (await tab.evaluate(predicate, arg)) return true;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  return false;
}

async function datsInPage(browser, url) {
  const dir = join(scratch, "dats");
  mkdirSync(dir, { recursive: true });
  const demo = paths[0];
  const report = JSON.parse(native("d88info", ["--json", "IMAGE"], demo).stdout.toString("utf8"));
  const diskB = report.disks[1].fingerprint;
  writeFileSync(join(dir, "logiqx.dat"), `<?xml version="1.0"?>\n<datafile><header><name>Demo DAT</name></header>` +
    `<game name="Demo Set"><rom name="demo.d88" size="${report.fingerprint.bytes}" sha1="${report.fingerprint.sha1}"/></game></datafile>\n`);
  writeFileSync(join(dir, "disks.dat"), `clrmamepro ( name "Disk DAT" )\ngame ( name "Driver Disk" rom ( name "b.d88" ` +
    `size ${diskB.bytes} crc ${diskB.crc32} ) )\n`);
  writeFileSync(join(dir, "bad.dat"), "<datafile><game");
  const chosen = [join(dir, "logiqx.dat"), join(dir, "disks.dat")];
  const { context, tab } = await openPage(browser, url, []);
  await tab.setInputFiles("#dats", chosen);
  await until(tab, () => d88cutPage.dats.list.length === 2);
  const status = await tab.locator("#dat-status").textContent();
  check(status.includes("logiqx.dat (1 file)") && status.includes("disks.dat (1 file)"), "the page says what each DAT gave", status);
  await tab.setInputFiles("#files", [demo]);
  await tab.locator("article.image details.fingerprints").waitFor();
  const line = await tab.evaluate(() => d88cutPage.images[0].line);
  const datArgs = chosen.flatMap((p) => ["--dat", p]);
  const wanted = native("d88info", ["--json", ...datArgs, "--files", "--", "IMAGE"], demo).stdout.toString("utf8");
  check(line === wanted, "the report with DATs is d88info --dat's, byte for byte", line.slice(0, 300));
  await tab.locator("article.image details.fingerprints summary").click();
  const cells = await tab.evaluate(() => [...document.querySelectorAll("table.fingerprints tbody tr")].map((r) => r.innerText));
  check(cells.length === 4 && cells[0].includes(JSON.parse(line).fingerprint.md5) && cells[0].includes("Demo Set") &&
    cells[2].includes(JSON.parse(line).disks[1].fingerprint.crc32) && cells[2].includes("Driver Disk") &&
    cells[1].includes("no entry matches"), "the fingerprints of the image and of each disk, each with its DAT's word", cells.join(" | "));
  await tab.locator("article.image details.fingerprints").screenshot({ path: join(scratch, "screenshots", "fingerprints.png") });
  // A collection: the DAT column names the entry each row matches.
  await tab.setInputFiles("#files", [join(scratch, "collection", "shelf.zip")]);
  await tab.locator("table.collection").waitFor();
  const rows = await tab.evaluate(() => [...document.querySelectorAll("tr.row td.dat")].map((c) => c.textContent));
  check(rows.some((r) => r.includes("Demo Set")), "a collection's row names its DAT entry", rows.join(" | "));
  // A DAT that cannot be read: said, and the page matches against none.
  await tab.setInputFiles("#dats", [join(dir, "bad.dat")]);
  await until(tab, () => d88cutPage.dats.error !== "");
  const said = await tab.evaluate(() => ({ error: d88cutPage.dats.error, kept: d88cutPage.dats.list.length }));
  check(said.error.startsWith("d88info: bad.dat: not well-formed XML") && said.kept === 0, "a DAT that cannot be read is said", JSON.stringify(said));
  await context.close();
}

async function zipOfDemo(tab, demo) {
  const card = tab.locator("article.image").first();
  await card.locator("button.cut-button").click();
  await card.locator("button.zip").waitFor();
  const [download] = await Promise.all([tab.waitForEvent("download"), card.locator("button.zip").click()]);
  const saved = join(scratch, "demo-files.zip");
  await download.saveAs(saved);
  const members = fflate.unzipSync(new Uint8Array(readFileSync(saved)));
  const cut = native("d88cut", ["IMAGE"], demo);
  const names = Object.keys(members).sort();
  check(isDeepStrictEqual(names, cut.files.map((f) => f.name)), "the zip holds d88cut's files", names.join(","));
  for (const f of cut.files) check(members[f.name] && same(members[f.name], f.bytes), `the zip's ${f.name}`);
}

// The files of a disk's file system: the table the page shows, each file's
// download and the disk's zip against d88cut --extract, a file outlined on
// the map. The Hu-BASIC disk another project's tests keep holds two files.
async function diskFilesInPage(tab, paths) {
  const hu = paths.find((p) => basename(p) === "HuBASIC_Format_2D.d88");
  check(hu !== undefined || !realImages, "the Hu-BASIC disk is among the images");
  if (!hu) return;
  await tab.setInputFiles("#files", [hu]);
  const card = tab.locator("article.image").last();
  await card.locator("table.system-files").waitFor();
  const extracted = native("d88cut", ["--extract", "-C", ".", "IMAGE"], hu);
  check(extracted.status === 0, "d88cut --extract of the Hu-BASIC disk", extracted.stderr.toString());
  const rows = await card.locator("table.system-files tbody tr").evaluateAll((trs) => trs.map((tr) => tr.dataset.path));
  check(isDeepStrictEqual(rows.slice().sort(), extracted.files.map((f) => f.name).sort()), "the table lists the disk's files",
    rows.join(","));
  for (const f of extracted.files) {
    const row = card.locator(`table.system-files tbody tr[data-path="${f.name}"]`);
    const [download] = await Promise.all([tab.waitForEvent("download"), row.locator("button.fs-download").click()]);
    const saved = join(scratch, "file-" + f.name);
    await download.saveAs(saved);
    check(same(readFileSync(saved), f.bytes), `the download of ${f.name} is d88cut's`);
  }
  const [zipped] = await Promise.all([tab.waitForEvent("download"), card.locator("button.fs-zip").click()]);
  const zipPath = join(scratch, "disk-files.zip");
  await zipped.saveAs(zipPath);
  const members = fflate.unzipSync(new Uint8Array(readFileSync(zipPath)));
  check(isDeepStrictEqual(Object.keys(members).sort(), extracted.files.map((f) => f.name).sort()), "the disk's zip holds its files");
  for (const f of extracted.files) check(members[f.name] && same(members[f.name], f.bytes), `the zip's ${f.name}`);
  // Sorting by size puts the smaller first; the filter keeps the rows that match.
  await card.locator("button.fs-sort[data-column=size]").click();
  const sorted = await card.locator("table.system-files tbody tr").evaluateAll((trs) => trs.map((tr) => tr.dataset.path));
  check(sorted[0] === "StopTheClock.Bas", "the table sorts by size", sorted.join(","));
  await card.locator("input.fs-filter").fill("asc");
  check((await card.locator("table.system-files tbody tr").count()) === 1, "the filter keeps the matching rows");
  await card.locator("table.system-files tbody tr button.fs-outline").first().click();
  await card.locator("details.map rect.file.chosen").first().waitFor({ state: "attached" });
  check((await card.locator("details.map rect.file.chosen").count()) > 0, "a file's sectors are outlined on the map");
}

// What the API refuses, and what it takes by its bytes.
async function apiInput(tab) {
  const outcome = await tab.evaluate(() => {
    const bytes = d88cutPage.images[0].bytes;
    const plain = d88cut.cut(bytes, "", "demo.d88");
    const filesOf = (result) => result.files.map((f) => f.name + ":" + f.bytes.length).join(",");
    const thrown = (call) => {
      try {
        call();
        return "nothing";
      } catch (error) {
        return error.constructor.name;
      }
    };
    const copy = new Uint8Array(bytes);
    return {
      loneSurrogate: thrown(() => d88cut.cut(bytes, "", "\uD800a.d88")),
      trailingSurrogate: thrown(() => d88cut.infoLine(bytes, { name: "a\uDC00.d88" })),
      notBytes: thrown(() => d88cut.cut("image", "")),
      plain: filesOf(plain),
      dataView: filesOf(d88cut.cut(new DataView(copy.buffer), "", "demo.d88")),
      int16: filesOf(d88cut.cut(new Int16Array(copy.buffer), "", "demo.d88")),
      buffer: filesOf(d88cut.cut(copy.buffer, "", "demo.d88")),
      nullLetter: filesOf(d88cut.cut(bytes, null, "demo.d88")),
      pairedSurrogates: d88cut.cut(bytes, "", "\uD83D\uDE00.d88").status,
    };
  });
  for (const what of ["loneSurrogate", "trailingSurrogate", "notBytes"]) {
    check(outcome[what] === "TypeError", `the API refuses ${what} with a TypeError`, outcome[what]);
  }
  for (const what of ["dataView", "int16", "buffer", "nullLetter"]) {
    check(outcome[what] === outcome.plain, `the API takes ${what} as the plain bytes`, outcome[what]);
  }
  check(outcome.pairedSurrogates === 0, "a name outside the BMP is taken", String(outcome.pairedSurrogates));
}

async function keyboardOnly(browser, url, demo) {
  const { context, tab } = await openPage(browser, url, []);
  const focusOn = async (id) => {
    for (let i = 0; i < 30; ++i) {
      if (await tab.evaluate((wanted) => document.activeElement && document.activeElement.id === wanted, id)) return true;
      await tab.keyboard.press("Tab");
    }
    return false;
  };
  // Enter on the file input opens the chooser; a browser still busy with the
  // page may miss the first press, so it is pressed again a few times.
  let chooser = null;
  for (let attempt = 0; attempt < 3 && chooser === null; ++attempt) {
    check(await focusOn("files"), "Tab reaches the file input");
    const opened = tab.waitForEvent("filechooser", { timeout: 10000 }).catch(() => null);
    await tab.keyboard.press("Enter");
    chooser = await opened;
  }
  check(chooser !== null, "Enter on the file input opens the chooser");
  if (chooser === null) return;
  await chooser.setFiles(demo);
  await tab.waitForSelector("#cut-0");
  check(await focusOn("cut-0"), "Tab reaches Cut");
  await tab.keyboard.press("Enter");
  await tab.waitForSelector("#image-0 .cut");
  const written = await tab.evaluate(() => d88cutPage.images[0].cut.files.length);
  check(written === 27, "Enter on Cut cuts the demo image's 27 files", String(written));
  const labelled = await tab.evaluate(() => [...document.querySelectorAll("input, select")].every((c) =>
    c.labels && c.labels.length > 0 && c.labels[0].textContent.trim() !== ""));
  check(labelled, "every control has a label");
  await context.close();
}

// Japanese for a browser that asks for it, English otherwise, and a switch.
async function languages(browser, url) {
  for (const [locale, cut] of [["ja-JP", "\u5207\u308a\u51fa\u3059"], ["en-US", "Cut"]]) {
    const context = await browser.newContext({ locale });
    const tab = await context.newPage();
    await tab.goto(url);
    await tab.waitForSelector("body[data-ready=yes]");
    await tab.setInputFiles("#files", paths[0]);
    await tab.locator("#cut-0").waitFor();
    check((await tab.locator("#cut-0").textContent()) === cut, `the page speaks ${locale}`);
    check((await tab.evaluate(() => document.documentElement.lang)) === locale.slice(0, 2), `its lang is ${locale}`);
    await tab.selectOption("#language", locale.startsWith("ja") ? "en" : "ja");
    check((await tab.locator("#cut-0").textContent()) === (locale.startsWith("ja") ? "Cut" : "\u5207\u308a\u51fa\u3059"),
      `the switch changes ${locale}'s language`);
    // Every sentence in both languages, and a collection, its rows open, in
    // the page's own language: nothing of it missing.
    await tab.selectOption("#language", locale.slice(0, 2));
    await tab.setInputFiles("#files", paths.slice(0, 2));
    await tab.locator("table.collection").waitFor();
    await tab.locator("#row-0").click();
    const said = await tab.evaluate(() => {
      const texts = globalThis.d88cutTexts;
      const missing = Object.keys(texts.en).filter((k) => !(k in texts.ja)).concat(Object.keys(texts.ja).filter((k) => k !== "kinds" && k !== "particulars" && !(k in texts.en)));
      const caption = document.querySelector("table.collection caption").textContent;
      return { missing, caption, expected: texts[document.documentElement.lang].collection, body: document.body.innerText };
    });
    check(said.missing.length === 0, "every sentence is there in both languages", said.missing.join(","));
    check(said.caption === said.expected, `${locale}: the collection speaks the page's language`, said.caption);
    check(!/undefined|NaN/.test(said.body), `${locale}: no sentence is missing from the collection`);
    if (locale === "ja-JP") {
      // A damaged image's particulars in Japanese, d88info's own words in
      // their titles.
      await tab.setInputFiles("#files", paths[1]);
      await tab.locator("article.image li[data-kind=sector-status]").first().waitFor();
      const status = await tab.evaluate(() => {
        const item = document.querySelector("article.image li[data-kind=sector-status] span[title]");
        return item ? { text: item.textContent, title: item.title } : null;
      });
      check(status !== null && status.text.includes("\u30c7\u30fc\u30bf CRC \u30a8\u30e9\u30fc") &&
        status.title.includes("data CRC error") && !status.text.includes("status"),
        "ja-JP: a particular is said in Japanese, d88info's words in its title", JSON.stringify(status));
      // A picture's legend and its rows' labels in Japanese too.
      await tab.locator("article.image details.map summary").last().click();
      await tab.locator("article.image details.map svg").last().waitFor({ timeout: 10000 }).catch(() => {});
      const words = await tab.evaluate(() => [...document.querySelectorAll(
        "article.image details.map svg g.legend text, article.image details.map svg g.track > text")].map((n) => n.textContent));
      check(words.includes("\u6b63\u5e38") && words.some((w) => w.startsWith("\u30c8\u30e9\u30c3\u30af 0 ")) &&
        !words.includes("sound") && !words.some((w) => w.startsWith("track ")),
        "ja-JP: a picture's legend and rows are in Japanese", words.slice(0, 12).join("|"));
      // d88cut's warnings on the damaged image, in Japanese, its own line in
      // each one's title.
      await tab.locator("article.image").last().locator("button[id^=cut-]").click();
      await tab.locator("article.image").last().locator("pre.messages span").first().waitFor({ timeout: 20000 }).catch(() => {});
      const said = await tab.evaluate(() => [...[...document.querySelectorAll("article.image")].pop()
        .querySelectorAll("pre.messages span")].map((n) => ({ text: n.textContent, title: n.title })));
      check(said.length > 0 && said.every((m) => m.text.includes("\u66f8\u304d\u51fa\u3057\u3066\u3044\u307e\u305b\u3093") &&
        m.title.endsWith("; not written")), "ja-JP: d88cut's warnings are said in Japanese", JSON.stringify(said).slice(0, 400));
    }
    await context.close();
  }
}

async function screenshots(tab, label) {
  for (const [index, name] of [[0, "demo"], [1, "damaged"]]) {
    await tab.locator(`#image-${index}`).screenshot({ path: join(scratch, "screenshots", `${label}-${name}.png`) });
  }
}

// A collection whose check takes long (each image a disk whose 164 tracks
// start one record apart in a chain of 65,000 records): it runs in the page's
// worker, so the page answers meanwhile and shows how far it has come, and
// Cancel ends it; the page then checks the next image as ever.
async function longCheck(browser, url) {
  const records = 65000;
  const disk = Buffer.alloc(688 + 16 * records);
  disk.writeUInt32LE(disk.length, 0x1c);
  for (let t = 0; t < 164; ++t) disk.writeUInt32LE(688 + 16 * t, 0x20 + 4 * t);
  for (let i = 0; i < records; ++i) {
    const at = 688 + 16 * i;
    disk[at + 2] = 1;
    disk[at + 3] = 1;
    disk.writeUInt16LE(0xffff, at + 4);
  }
  const members = {};
  for (let i = 0; i < 64; ++i) members[`slow${String(i).padStart(2, "0")}.d88`] = new Uint8Array(disk);
  const zip = join(scratch, "slow.zip");
  writeFileSync(zip, fflate.zipSync(members, { level: 6 }));
  const context = await browser.newContext();
  const tab = await context.newPage();
  tab.on("pageerror", (error) => check(false, "a long check: no error in the page", String(error)));
  await tab.goto(url);
  await tab.waitForSelector("body[data-ready=yes]");
  await tab.setInputFiles("#files", zip);
  const label = tab.locator("#progress-label");
  let shown = "";
  // The page answers while the worker checks: its progress line is read here.
  for (let i = 0; i < 1200 && !/ 1 of [0-9]+ /.test(shown); ++i) {
    shown = await label.textContent();
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  check(/^Working\u2026 1 of [0-9]+ entries checked, [0-9.]+ MB read$/.test(shown), "a long check shows how far it has come", shown);
  const bar = await tab.evaluate(() => ({ value: document.querySelector("#progress").value, max: document.querySelector("#progress").max }));
  check(bar.value >= 1 && bar.value < bar.max, "the progress bar moves with the entries checked", JSON.stringify(bar));
  check(await tab.locator("#cancel").isVisible(), "a long check can be cancelled");
  await tab.locator("#cancel").click();
  await tab.locator("#collection pre.messages").waitFor();
  const after = await tab.evaluate(() => ({
    error: d88cutPage.collection.error, rows: d88cutPage.collection.rows.length, cancel: document.querySelector("#cancel").hidden,
    expected: globalThis.d88cutTexts.en.cancelled,
  }));
  check(after.error === after.expected && after.rows === 0 && after.cancel, "Cancel ends the check and says so", JSON.stringify(after));
  await tab.setInputFiles("#files", paths[0]);
  await tab.locator("article.image[data-verdict]").first().waitFor();
  check((await tab.locator("article.image").first().getAttribute("data-verdict")) === "sound",
    "after Cancel the page checks the next image");
  // The input is emptied after each choice, so that the same file chosen
  // again is checked again; Clear forgets every card and the collection.
  check(await tab.evaluate(() => document.querySelector("#files").value === ""), "the file input is emptied after a choice");
  await tab.setInputFiles("#files", paths[0]);
  await until(tab, () => d88cutPage.images.length === 2 && d88cutPage.images.every((i) => i.line || i.error));
  check((await tab.locator("article.image").count()) === 2, "the same file chosen again is checked again");
  check(await tab.locator("#clear").isVisible(), "Clear is offered where there is something to clear");
  await tab.locator("#clear").click();
  const cleared = await tab.evaluate(() => ({ cards: document.querySelectorAll("article.image").length,
    rows: d88cutPage.collection.rows.length, hidden: document.querySelector("#clear").hidden }));
  check(cleared.cards === 0 && cleared.rows === 0 && cleared.hidden, "Clear forgets every card", JSON.stringify(cleared));
  await context.close();
}

const paths = images();
const server = createServer((request, response) => {
  if (request.url === "/d88cut.html") {
    response.writeHead(200, { "Content-Type": "text/html; charset=utf-8" });
    response.end(readFileSync(page));
  } else {
    response.writeHead(404);
    response.end();
  }
});
await new Promise((ready) => server.listen(0, "127.0.0.1", ready));
const served = `http://127.0.0.1:${server.address().port}/d88cut.html`;
const fromDisk = pathToFileURL(page).href;

const browser = await chromium.launch({
  executablePath: browserPath(),
  headless: true,
  args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
         "--disable-component-update", "--disable-sync"],
});
try {
  for (const [label, url] of [["file", fromDisk], ["served", served]]) {
    const requests = [];
    const { context, tab } = await openPage(browser, url, requests);
    await compareImages(tab, paths, label);
    await verdicts(tab, paths, label);
    await screenshots(tab, label);
    await cutResult(tab);
    await maps(tab);
    await zipOfDemo(tab, paths[0]);
    await diskFilesInPage(tab, paths);
    await apiInput(tab);
    const foreign = requests.filter((r) => r !== url && !r.startsWith("data:") && !r.startsWith("blob:"));
    check(foreign.length === 0, `${label}: no request leaves the page`, foreign.join(", "));
    await context.close();
  }
  await keyboardOnly(browser, fromDisk, paths[0]);
  await collections(browser, fromDisk);
  await japaneseNames(browser, fromDisk);
  await datsInPage(browser, fromDisk);
  await longCheck(browser, fromDisk);
  await languages(browser, fromDisk);
} finally {
  await browser.close();
  server.close();
}
console.log(`page_test: ${paths.length} images, each with no letter and a, b, c, from file:// and from a server: ` +
  (failures === 0 ? "the page agrees with the Linux build byte for byte" : `${failures} failures`));
console.log(`page_test: screenshots in ${join(scratch, "screenshots")}`);
process.exit(failures === 0 ? 0 : 1);
