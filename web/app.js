// The page: images chosen or dropped, each checked at once and shown as
// d88info reports it; "Cut" gives the files as d88cut writes them, each to
// download or all in one zip. It uses nothing but the API of api.js.
"use strict";
(function () {
  const texts = globalThis.d88cutTexts;
  let language = (navigator.language || "en").toLowerCase().startsWith("ja") ? "ja" : "en";
  const t = () => texts[language];
  const images = [];  // {file, bytes, letter, report, line, cut, error}
  // The DATs chosen: their files, what each gave ({path, files}), and what
  // could not be read.
  const dats = { files: [], list: [], error: "" };
  const shiftJis = new TextDecoder("shift_jis");
  // The reader reads nothing at or past 2 GiB and one record (65,551 bytes):
  // the build says where that is, once the module is there.
  const readLimit = () => d88cut.readLimit();

  // The work (checks, pictures, cuts) runs in a worker of its own, so that
  // the page never freezes: each call answers a promise. Cancel ends the
  // worker, and with it what it held (the last collection); the next call
  // starts a fresh one.
  class Cancelled extends Error {}
  let worker = null;
  let nextCall = 0;
  const pending = new Map();
  let watchProgress = null;
  function endWorker(error) {
    if (worker) worker.terminate();
    worker = null;
    for (const call of pending.values()) call.reject(error);
    pending.clear();
  }
  function engine() {
    if (worker) return worker;
    worker = new Worker(globalThis.d88cutEngineUrl);
    // A fresh worker holds no DATs: the ones chosen go to it first (calls are
    // answered in the order they are posted).
    if (dats.files.length > 0) {
      const id = ++nextCall;
      pending.set(id, { resolve: () => {}, reject: () => {} });
      worker.postMessage({ id, call: "setDats", args: [dats.files] });
    }
    worker.onmessage = ({ data }) => {
      if (data.progress) {
        if (watchProgress) watchProgress(data.progress);
        return;
      }
      const call = pending.get(data.id);
      if (!call) return;
      pending.delete(data.id);
      if (!data.error) {
        call.resolve(data.result);
        return;
      }
      const kind = data.error.name === "RangeError" ? RangeError : data.error.name === "TypeError" ? TypeError : Error;
      call.reject(new kind(data.error.message));
      // A run that aborted leaves the module unusable: the next call gets a
      // fresh one.
      if (kind === Error) endWorker(new Error(data.error.message));
    };
    worker.onerror = (event) => {
      event.preventDefault();
      endWorker(new Error(event.message || "the worker stopped"));
    };
    return worker;
  }
  function call(name, ...args) {
    return new Promise((resolve, reject) => {
      const id = ++nextCall;
      pending.set(id, { resolve, reject });
      engine().postMessage({ id, call: name, args });
    });
  }
  function cancel() {
    endWorker(new Cancelled(t().cancelled));
  }
  const message = (e) => (e instanceof Cancelled ? t().cancelled : t().failed(String(e && e.message ? e.message : e)));

  const $ = (selector) => document.querySelector(selector);
  function el(tag, attributes = {}, ...children) {
    const node = document.createElement(tag);
    for (const [key, value] of Object.entries(attributes)) {
      if (key === "class") node.className = value;
      else if (key.startsWith("on")) node.addEventListener(key.slice(2), value);
      else node.setAttribute(key, value);
    }
    for (const child of children) {
      if (child !== null && child !== undefined) node.append(child);
    }
    return node;
  }

  // Downloads go one at a time, a little apart: a browser drops some of
  // many that start at once (Chromium delivered 13 of 28 fast clicks).
  const waiting = [];
  let downloading = false;
  const downloadGap = 700;
  function save({ name, bytes, type }) {
    const url = URL.createObjectURL(new Blob([bytes], { type }));
    const link = el("a", { href: url, download: name });
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }
  function showWaiting() {
    const label = $("#downloads");
    if (label) label.textContent = waiting.length > 0 ? t().queued(waiting.length) : "";
  }
  async function download(name, bytes, type = "application/octet-stream") {
    waiting.push({ name, bytes, type });
    showWaiting();
    if (downloading) return;
    downloading = true;
    while (waiting.length > 0) {
      save(waiting.shift());
      showWaiting();
      await new Promise((resolve) => setTimeout(resolve, downloadGap));
    }
    downloading = false;
  }

  function setProgress(done, total, label = t().working) {
    const bar = $("#progress");
    bar.hidden = total === 0 || done >= total;
    bar.max = Math.max(total, 1);
    bar.value = done;
    $("#progress-label").textContent = bar.hidden ? "" : label;
    $("#cancel").hidden = bar.hidden;
  }

  async function check(image) {
    image.error = null;
    try {
      const result = await call("infoLine", image.bytes, { letter: image.letter, name: image.file.name, files: true });
      image.line = result.line;
      image.report = result.line === "" ? null : JSON.parse(result.line);
      if (image.report === null) image.error = t().failed(shiftJis.decode(result.stderr));
    } catch (e) {
      image.report = null;
      image.error = message(e);
    }
  }

  // A particular in the page's language where it has the words for it; the
  // words d88info wrote stay in its title.
  function particular(text) {
    const rules = t().particulars || [];
    const said = rules.reduce((sofar, [pattern, words]) => sofar.replace(pattern, words), text);
    return said === text ? text : el("span", { title: text }, said);
  }

  function renderAnomalies(list) {
    if (!list || list.length === 0) return null;
    return el("ul", { class: "anomalies" }, ...list.map((a) => {
      const shown = a.particulars.flatMap((p, i) => (i === 0 ? [particular(p)] : ["; ", particular(p)]));
      const more = a.count - a.particulars.length;
      const named = t().kinds && t().kinds[a.kind] ? " " + t().kinds[a.kind] : "";
      return el("li", { class: a.class, "data-kind": a.kind },
        el("span", { class: "badge" }, a.class === "damage" ? t().damage : t().note), " ",
        el("code", {}, a.kind), named, ": ", ...shown, more > 0 ? "; " + t().more(more) : "");
    }));
  }

  // A disk's verdicts as d88info gives them (the dump's, `verdict`, and the
  // cut's, `cut_verdict`), in plain words: the page renders, it does not judge.
  function diskVerdict(disk) {
    const letter = disk.handled_as;
    const damaged = disk.verdict === "damaged";
    if (disk.read_failed) return { state: "unreadable", text: t().readError };
    if (!letter) {
      return { state: damaged ? "damaged" : "passed-over", text: t().diskPassedOver + (damaged ? t().diskPassedOverDamage : "") };
    }
    const n = disk.files.length;
    const whole = disk.files.filter((f) => f.state === "whole").length;
    const flagged = disk.files.some((f) => f.flagged_sectors.length > 0);
    if (whole < n) return { state: "damaged", text: t().diskPart(letter, whole, n) + (damaged ? t().diskDamageFiles : "") };
    if (damaged) return { state: "damaged", text: t().diskWhole(letter, n) + (flagged ? t().diskDamageFlagged : t().diskDamageNoFile) };
    return { state: "sound", text: t().diskWhole(letter, n) };
  }

  const isNotD88 = (report) => report.anomalies.some((a) => a.kind === "not-d88");

  // The image's verdict: the dump's first (`verdict`), then the cut's
  // (`cut_verdict`, what --check judges) where a disk is cut.
  function imageVerdict(report) {
    if (report.read_error) return { state: "unreadable", text: t().imageUnread };
    if (isNotD88(report)) return { state: "not-d88", text: t().notD88 };
    const cut = report.disks.filter((d) => d.handled_as);
    if (report.verdict === "damaged") {
      const part = report.cut_verdict === "damaged" ? t().imageCutDamaged : report.cut_verdict === "sound" ? t().imageCutSound : "";
      return { state: "damaged", text: t().imageDamaged + part };
    }
    if (cut.length === 0) return { state: "nothing", text: t().imageNothing };
    return { state: "sound", text: t().imageSound(cut.reduce((sum, d) => sum + d.files.length, 0)) };
  }
  const verdictClass = (state) => "verdict " + (state === "sound" || state === "nothing" ? "sound" : "damage");

  function renderFiles(files) {
    if (!files || files.length === 0) return null;
    const rows = files.map((f) => el("tr", { class: f.state },
      el("th", { scope: "row" }, f.name),
      el("td", {}, t().state[f.state]),
      el("td", {}, f.state === "missing" ? "" : t().bytes(f.bytes) + (f.state === "short" ? " / " + t().bytes(f.length) : "")),
      el("td", {}, f.flagged_sectors.length > 0 ? t().flagged(f.flagged_sectors.length) + ": " +
        f.flagged_sectors.map((s) => "track " + s.track + " R " + s.r + " (" + (s.status_meaning || "0x" + s.status.toString(16)) + ")").join(", ") : "")));
    return el("table", { class: "files" }, el("caption", {}, t().files), el("tbody", {}, ...rows));
  }

  // The picture of a disk, drawn by d88info --map, with the arrow keys moving
  // the focus from cell to cell and the cell at hand told beside it.
  async function renderMap(image, disk, box) {
    if (!image.maps) image.maps = await call("maps", image.bytes, { letter: image.letter, name: image.file.name });
    if (box.querySelector("svg")) return;
    const found = image.maps.find((m) => m.disk === disk.index);
    if (!found) return;
    const svg = document.importNode(new DOMParser().parseFromString(found.svg, "image/svg+xml").documentElement, true);
    // The legend's and the rows' words in the page's language; the picture
    // itself is d88info's.
    for (const text of svg.querySelectorAll("g.legend text, g.track > text")) {
      const label = /^track ([0-9]+) \(C ([0-9]+), H ([0-9]+)\)$/.exec(text.textContent);
      if (label) text.textContent = t().trackLabel(label[1], label[2], label[3]);
      else if (t().mapTexts[text.textContent]) text.textContent = t().mapTexts[text.textContent];
    }
    const told = el("p", { class: "map-cell", "aria-live": "polite" }, t().mapHelp);
    const rows = [...svg.querySelectorAll("g.track")].map((g) => [...g.querySelectorAll("rect.cell")]).filter((r) => r.length > 0);
    // The focus, and the view, start at the first cell of damage (else of a
    // note), where the eye goes first.
    const cells = rows.flat();
    const damage = ["id-crc", "data-crc", "no-mark", "other-error"];
    const start = cells.find((c) => damage.includes(c.dataset.state)) || cells.find((c) => c.dataset.state !== "sound") || cells[0];
    rows.forEach((cells, i) => cells.forEach((cell, k) => {
      cell.setAttribute("tabindex", cell === start ? "0" : "-1");
      const tell = () => { told.textContent = cell.querySelector("title").textContent; };
      cell.addEventListener("focus", tell);
      cell.addEventListener("mouseenter", tell);
      cell.addEventListener("keydown", (e) => {
        const moves = { ArrowLeft: [0, -1], ArrowRight: [0, 1], ArrowUp: [-1, 0], ArrowDown: [1, 0] };
        const move = moves[e.key];
        if (!move) return;
        e.preventDefault();
        const row = Math.min(Math.max(i + move[0], 0), rows.length - 1);
        const next = rows[row][Math.min(Math.max(k + move[1], 0), rows[row].length - 1)];
        cell.setAttribute("tabindex", "-1");
        next.setAttribute("tabindex", "0");
        next.focus();
      });
    }));
    // The title and legend stay in view above the rows as they scroll: the
    // picture's head is drawn again on its own (its patterns are the
    // picture's), and the picture shows its rows alone.
    const width = Number(svg.getAttribute("width"));
    const height = Number(svg.getAttribute("height"));
    const firstRow = svg.querySelector("g.track text");
    const rowsTop = firstRow ? Math.max(0, Number(firstRow.getAttribute("y")) - 12) : 0;
    const head = svg.cloneNode(true);
    for (const node of head.querySelectorAll("g.track, defs, title")) node.remove();
    head.setAttribute("viewBox", `0 0 ${width} ${rowsTop}`);
    head.setAttribute("height", String(rowsTop));
    head.setAttribute("aria-hidden", "true");
    head.removeAttribute("role");
    head.classList.add("map-head");
    svg.setAttribute("viewBox", `0 ${rowsTop} ${width} ${height - rowsTop}`);
    svg.setAttribute("height", String(height - rowsTop));
    const picture = el("div", { class: "map-picture" }, svg);
    box.append(el("div", { class: "map-legend" }, head), picture, told);
    if (start) {
      picture.scrollTop = Math.max(0, Number(start.getAttribute("y")) - rowsTop - 40);
      picture.scrollLeft = Math.max(0, Number(start.getAttribute("x")) - 120);
    }
  }

  // The files of a disk's file system, as d88info --files lists them: a
  // table that sorts by a column and filters by name, each file to download
  // (one not whole only with the salvage choice), all of them as one zip,
  // and a file's sectors outlined on the disk's map.
  let salvageBoxes = 0;
  function renderSystemFiles(image, disk, mapBox) {
    const fs = disk.file_system;
    if (!fs) return null;
    const section = el("section", { class: "system-files", "aria-label": t().fsTitle });
    if (fs.system === null) {
      section.append(el("p", { class: "fs-unknown" }, t().fsUnknown));
      return section;
    }
    const hex = (n) => "0x" + n.toString(16).toUpperCase().padStart(4, "0");
    const listed = fs.files.map((f, index) => ({ f, index })).filter(({ f }) => !f.deleted);
    const state = (f) => (f.folder ? "" : f.whole ? t().fsWhole : t().fsNotWhole(f));
    const columns = [
      ["path", (f) => f.path], ["type", (f) => t().fsTypes[f.type] || f.type], ["size", (f) => f.size],
      ["addresses", (f) => (f.load !== null ? hex(f.load) : "") + (f.exec !== null ? " / " + hex(f.exec) : f.end !== null ? " - " + hex(f.end) : "")],
      ["state", state]];
    let sortBy = 0, ascending = true;
    const salvage = el("input", { type: "checkbox", class: "salvage", id: "salvage-" + ++salvageBoxes });
    const filter = el("input", { type: "search", class: "fs-filter", "aria-label": t().fsFilter, placeholder: t().fsFilter });
    const body = el("tbody", {});
    const fetchFile = async (index) => call("fileBytes", image.bytes, { name: image.file.name, disk: disk.index, index,
      salvage: salvage.checked, fill: 0 });
    const baseName = (path) => path.split("/").pop().replace(/[\\/:*?"<>|\x00-\x1f]/g, "_") || "_";
    const outline = (path) => {
      if (!mapBox.open) mapBox.open = true;
      const shown = () => {
        for (const r of mapBox.querySelectorAll("rect.file")) r.classList.toggle("chosen", r.dataset.file === path);
        const first = [...mapBox.querySelectorAll("rect.file")].find((r) => r.dataset.file === path);
        if (first) first.scrollIntoView({ block: "nearest" });
      };
      // The map is drawn when first opened: the outline waits for it.
      let tries = 0;
      const whenDrawn = () => {
        if (mapBox.querySelector("svg")) shown();
        else if (++tries < 200) setTimeout(whenDrawn, 50);
      };
      whenDrawn();
    };
    const fill = () => {
      const needle = filter.value.toLowerCase();
      const rows = listed.filter(({ f }) => f.path.toLowerCase().includes(needle));
      rows.sort((a, b) => {
        const x = columns[sortBy][1](a.f), y = columns[sortBy][1](b.f);
        const order = typeof x === "number" ? x - y : String(x).localeCompare(String(y));
        return ascending ? order : -order;
      });
      body.replaceChildren(...rows.map(({ f, index }) => el("tr", { class: f.folder ? "folder" : f.whole ? "whole" : "not-whole", "data-path": f.path },
        el("th", { scope: "row" }, el("button", { type: "button", class: "fs-outline", onclick: () => outline(f.path) }, f.path + (f.folder ? "/" : ""))),
        el("td", {}, columns[1][1](f)),
        el("td", {}, f.folder ? "" : t().bytes(f.size)),
        el("td", {}, columns[3][1](f)),
        el("td", {}, state(f)),
        el("td", {}, f.folder ? null : el("button", { type: "button", class: "fs-download", onclick: async () => {
          const got = await fetchFile(index);
          if (got.state === "whole" || got.state === "salvaged") download(baseName(f.path), got.bytes);
          else $("#progress-label").textContent = t().fsNotWhole(f);
        } }, t().fsDownload)))));
      for (const b of body.querySelectorAll("tr.not-whole button.fs-download")) b.disabled = !salvage.checked;
    };
    salvage.addEventListener("change", fill);
    filter.addEventListener("input", fill);
    const head = el("tr", {}, ...columns.map(([key], i) => el("th", { scope: "col" },
      el("button", { type: "button", class: "fs-sort", "data-column": key, onclick: () => {
        ascending = sortBy === i ? !ascending : true;
        sortBy = i;
        fill();
      } }, t().fsColumns[i]))), el("th", { scope: "col" }, ""));
    const zip = el("button", { type: "button", class: "fs-zip", onclick: async () => {
      const members = {};
      for (const { f, index } of listed) {
        if (f.folder || (!f.whole && !salvage.checked)) continue;
        const got = await fetchFile(index);
        if (got.bytes) members[f.path] = got.bytes;
      }
      download(image.file.name.replace(/\.[^.]*$/, "") + "-disk" + disk.index + "-files.zip", fflate.zipSync(members, { level: 6 }), "application/zip");
    } }, t().fsZip);
    fill();
    section.append(
      el("h5", {}, t().fsHeading(fs.system, fs.variant, fs.file_count, fs.not_whole)),
      el("div", { class: "controls" }, filter, " ", salvage, el("label", { for: salvage.id }, " " + t().fsSalvage), " ", zip),
      el("table", { class: "system-files" }, el("thead", {}, head), body));
    return section;
  }

  function renderDisk(image, disk) {
    const section = el("section", { class: "disk", "aria-label": t().disk(disk.index) });
    const name = disk.name !== null ? disk.name : disk.name_bytes ? "\u00ab" + disk.name_bytes + "\u00bb" : t().noName;
    const what = disk.recognised_as ? t().recognised(disk.recognised_as) : t().notRecognised(disk.boot_sum);
    const verdict = diskVerdict(disk);
    section.dataset.verdict = verdict.state;
    const parts = [
      el("h4", {}, t().disk(disk.index) + ": " + (name || t().noName)),
      el("p", { class: verdictClass(verdict.state) + " disk-verdict" }, verdict.text),
      el("p", {}, what, disk.handled_by_letter && disk.handled_as ? " \u2014 " + t().forced(disk.handled_as) : "", " \u2014 ",
        disk.media_name, ", ", t().tracks(disk.tracks_present, disk.records)),
      renderAnomalies(disk.anomalies),
      renderFiles(disk.files)];
    image.openMaps = image.openMaps || new Set();
    const box = el("details", { class: "map" }, el("summary", {}, t().map));
    box.addEventListener("toggle", async () => {
      if (box.open && !box.querySelector("svg")) {
        try {
          await renderMap(image, disk, box);
        } catch (e) {
          box.append(el("p", { class: "error" }, message(e)));
        }
      }
      if (box.open) image.openMaps.add(disk.index);
      else image.openMaps.delete(disk.index);
    });
    if (image.openMaps.has(disk.index)) box.open = true;
    parts.push(renderSystemFiles(image, disk, box));
    parts.push(box);
    section.append(...parts.filter((part) => part !== null));
    return section;
  }

  function renderCut(image) {
    if (!image.cut) return null;
    const c = image.cut;
    const messages = shiftJis.decode(c.stderr);
    const links = c.files.map((f) => el("li", {},
      el("button", { type: "button", onclick: () => download(f.name, f.bytes) }, f.name), " ", t().bytes(f.bytes.length)));
    const names = c.files.map((f) => f.name);
    // The summary comes first and takes the focus once the cut is done.
    return el("div", { class: "cut" },
      el("p", { class: "cut-summary", tabindex: "-1" }, c.files.length > 0 ? t().cutDone(names.length, names) : t().cutNone),
      c.files.length > 0 ? el("button", { type: "button", class: "zip", onclick: () => {
        const members = {};
        for (const f of c.files) members[f.name] = f.bytes;
        download(image.file.name.replace(/\.[^.]*$/, "") + "-files.zip", fflate.zipSync(members, { level: 6 }), "application/zip");
      } }, t().zipFirst) : null,
      c.files.length > 0 ? el("ul", { class: "outputs" }, ...links) : null,
      el("h4", {}, t().console), el("pre", {}, shiftJis.decode(c.stdout)),
      messages !== "" ? el("h4", {}, t().messages) : null,
      messages !== "" ? el("pre", { class: "messages" }, ...messages.split("\n").filter((line) => line !== "").map(
        (line) => el("span", { title: line }, t().cutMessage(line), "\n"))) : null);
  }

  // What a DAT says of a fingerprint: each entry it matches (marked where the
  // DAT calls it a bad dump), else each of the same name and size with
  // another hash.
  function datText(dat) {
    if (!dat) return "";
    const entry = (m) => t().datEntry(m.entry, m.rom, m.set, m.by) + (m.bad_dump ? " " + t().badDump : "");
    if (dat.matches.length > 0) return dat.matches.map(entry).join("; ");
    if (dat.same_size.length > 0) return t().datAltered(dat.same_size.map(entry).join("; "));
    return t().datNone;
  }

  // The image's fingerprints and each disk's, with what the DATs say of each.
  function renderFingerprints(report) {
    if (!report.fingerprint) return null;
    const withDat = report.dat !== null && report.dat !== undefined;
    const row = (name, f, dat) => el("tr", {},
      el("th", { scope: "row" }, name),
      el("td", {}, t().bytes(f.bytes) + (f.whole ? "" : " " + t().partOnly)),
      el("td", {}, el("code", {}, f.crc32)), el("td", {}, el("code", {}, f.md5)), el("td", {}, el("code", {}, f.sha1)),
      withDat ? el("td", { class: "dat" }, datText(dat)) : null);
    const rows = [row(t().wholeImage, report.fingerprint, report.dat),
      ...report.disks.filter((d) => d.fingerprint).map((d) => row(t().disk(d.index), d.fingerprint, d.dat))];
    const head = el("tr", {}, ...t().fingerprintColumns.slice(0, withDat ? 6 : 5).map((c) => el("th", { scope: "col" }, c)));
    return el("details", { class: "fingerprints" }, el("summary", {}, t().fingerprints),
      el("table", { class: "fingerprints" }, el("thead", {}, head), el("tbody", {}, ...rows)));
  }

  function renderImage(image, index) {
    const card = el("article", { class: "image", id: "image-" + index, "aria-label": image.file.name });
    card.append(el("h3", {}, image.file.name, " ", el("small", {}, t().bytes(image.file.size))));
    if (image.error) {
      card.append(el("p", { class: "error", role: "alert" }, image.error));
      return card;
    }
    const report = image.report;
    const verdict = imageVerdict(report);
    card.dataset.verdict = verdict.state;
    const reportButton = el("button", { type: "button", onclick: () => download(image.file.name + ".jsonl", new TextEncoder().encode(image.line), "application/jsonl") }, t().report);
    if (verdict.state === "not-d88") {
      // Nothing here is a disk: no letter and no Cut, only what was found.
      card.append(el("p", { class: verdictClass(verdict.state) }, verdict.text),
        renderAnomalies(report.anomalies.filter((a) => a.kind === "not-d88")) || "", el("div", { class: "controls" }, reportButton));
      return card;
    }
    const select = el("select", { id: "letter-" + index, onchange: async (e) => {
      image.letter = e.target.value;
      image.cut = null;
      image.maps = null;
      setProgress(0, 1);
      await check(image);
      setProgress(1, 1);
      render();
      document.getElementById("letter-" + index).focus();
    } },
    el("option", { value: "" }, t().letterNone), ...["A", "B", "C"].map((l) => el("option", { value: l.toLowerCase() }, t().letterForce(l))));
    select.value = image.letter;
    card.append(el("div", { class: "controls" },
      el("label", { for: "letter-" + index }, t().letter, " "), select,
      el("button", { type: "button", class: "cut-button", id: "cut-" + index, onclick: async () => {
        setProgress(0, 1);
        try {
          image.cut = await call("cut", image.bytes, image.letter, image.file.name);
        } catch (e) {
          image.error = message(e);
        }
        setProgress(1, 1);
        render();
        // The result is where the eye goes next: in view, with the focus,
        // and said on the status line for screen readers.
        const summary = document.querySelector("#image-" + index + " .cut-summary");
        if (summary) {
          summary.focus();
          summary.scrollIntoView({ block: "center" });
          $("#progress-label").textContent = summary.textContent;
        } else {
          const again = document.getElementById("cut-" + index);
          if (again) again.focus();
        }
      } }, t().cut),
      reportButton));
    const cut = renderCut(image);
    if (cut) card.append(cut);
    if (image.file.size > readLimit()) card.append(el("p", { class: "error" }, t().tooLarge));
    card.append(el("p", { class: verdictClass(verdict.state) }, verdict.text, " (", t().disks(report.disks.length), ")"),
      el("p", { class: "rule" }, t().checkRule));
    if (report.read_error) card.append(el("p", { class: "error", role: "alert" }, t().readError));
    card.append(renderAnomalies(report.anomalies) || "", renderFingerprints(report) || "",
      ...report.disks.map((disk) => renderDisk(image, disk)));
    return card;
  }

  // Forgets every image's card and the collection shown.
  function clearAll() {
    images.length = 0;
    collection.rows = [];
    collection.totals = null;
    collection.error = "";
    render();
  }

  function render() {
    document.documentElement.lang = language;
    $("#clear").hidden = images.length === 0 && collection.rows.length === 0 && !collection.error;
    document.title = t().title;
    for (const node of document.querySelectorAll("[data-text]")) node.textContent = t()[node.dataset.text];
    $("#language").value = language;
    const list = $("#images");
    list.replaceChildren(...images.map(renderImage));
    renderDats();
    renderCollection();
  }

  async function take(files) {
    const chosen = Array.from(files);
    // Many images, a folder or an archive: a collection, one row an image;
    // a few plain images are also shown each as its own card, with Cut.
    // An archive is told as d88info tells it, by its first bytes.
    const heads = await Promise.all(chosen.map((f) => f.slice(0, 512).arrayBuffer().catch(() => new ArrayBuffer(0))));
    const nested = chosen.some((f, i) => f.webkitRelativePath || d88cut.takenAsArchive(new Uint8Array(heads[i]), f.name));
    if (chosen.length > 1 || nested) {
      await takeCollection(chosen);
      if (chosen.length > manyImages || nested) return;
    }
    setProgress(0, chosen.length);
    let cancelled = false;
    for (let i = 0; i < chosen.length; ++i) {
      const file = chosen[i];
      const image = { file, bytes: null, letter: "", report: null, line: "", cut: null, error: null };
      images.push(image);
      if (cancelled) {
        image.error = t().cancelled;
        continue;
      }
      try {
        image.bytes = new Uint8Array(await file.slice(0, readLimit()).arrayBuffer());
      } catch (e) {
        image.error = t().unreadable(String(e && e.message ? e.message : e));
      }
      if (image.bytes) await check(image);
      cancelled = image.error === t().cancelled;
      setProgress(i + 1, chosen.length);
      render();
    }
    setProgress(1, 1);
  }

  // A collection: many images, a folder, or archives. Each row is an image as
  // d88info --summary reads it; opened, its disks and their pictures.
  const manyImages = 20;
  // The page holds a collection in memory whole: at most this many bytes.
  const collectionLimit = 1024 * 1024 * 1024;
  const collection = { rows: [], totals: null, error: "", filter: "", chosen: null };

  // DATs chosen: read once, then every image and the collection checked again
  // against them.
  async function takeDats(files) {
    setProgress(0, 1);
    try {
      const chosen = [];
      for (const file of Array.from(files)) chosen.push({ name: file.name, bytes: new Uint8Array(await file.arrayBuffer()) });
      const result = await call("setDats", chosen);
      dats.list = result.dats;
      dats.files = result.dats.length > 0 ? chosen : [];
      dats.error = new TextDecoder().decode(result.stderr);
    } catch (e) {
      dats.files = [];
      dats.list = [];
      dats.error = message(e);
    }
    setProgress(1, 1);
    render();
    for (const image of images) {
      if (image.bytes && !image.error) await check(image);
    }
    if (collection.chosen) {
      await takeCollection(collection.chosen);
      return;
    }
    render();
  }

  function renderDats() {
    const box = $("#dat-status");
    const names = dats.list.map((d) => t().datGave(d.path.slice(d.path.lastIndexOf("/") + 1), d.files));
    box.replaceChildren(names.length > 0 ? el("span", {}, t().datsTaken(names)) : "",
      dats.error ? el("pre", { class: "messages" }, dats.error) : "");
  }

  async function takeCollection(chosen) {
    collection.chosen = chosen;
    setProgress(0, 1);
    collection.error = "";
    const total = chosen.reduce((sum, f) => sum + f.size, 0);
    if (total > collectionLimit) {
      collection.rows = [];
      collection.totals = null;
      collection.error = t().tooMuch(total);
      setProgress(1, 1);
      render();
      return;
    }
    try {
      const files = [];
      for (const file of chosen) {
        files.push({ name: file.webkitRelativePath || file.name, bytes: new Uint8Array(await file.slice(0, readLimit()).arrayBuffer()) });
      }
      // The bar shows the entries checked of those found so far (more are
      // found as the walk goes on).
      watchProgress = ({ written, found, bytes }) =>
        setProgress(written, Math.max(found, written) + 1, t().progressOf(written, found, bytes));
      const result = await call("infoAll", files);
      collection.rows = result.images.map((line) => ({ line, open: false, entry: null }));
      collection.totals = result.totals;
      collection.error = new TextDecoder().decode(result.stderr);
    } catch (e) {
      collection.rows = [];
      collection.totals = null;
      collection.error = message(e);
    }
    watchProgress = null;
    setProgress(1, 1);
    render();
  }

  // A summary line's DAT matches, or the entries it is an altered dump of.
  function rowDat(line) {
    if (!line.dat_matches) return "\u2013";
    if (line.dat_matches.length > 0) return line.dat_matches.join("; ");
    if (line.dat_altered && line.dat_altered.length > 0) return t().datAltered(line.dat_altered.join("; "));
    return dats.list.length > 0 ? t().datNone : "\u2013";
  }

  function renderRow(row, index) {
    const line = row.line;
    const disks = line.disks.map((d) => (d.handled_as ? "Disk " + d.handled_as : "\u2013")).join(", ");
    const toggle = el("button", { type: "button", id: "row-" + index, "aria-expanded": String(row.open), onclick: async () => {
      row.open = !row.open;
      if (row.open && !row.entry) {
        setProgress(0, 1);
        try {
          row.entry = await call("entryOf", line.source);
        } catch (e) {
          row.entry = { report: null, maps: [], error: message(e) };
        }
        setProgress(1, 1);
      }
      render();
      document.getElementById("row-" + index).focus();
    } }, row.open ? t().close : t().open);
    const nodes = [el("tr", { class: "row " + line.verdict, "data-verdict": line.verdict },
      el("th", { scope: "row" }, line.source.join(" \u2192 ")),
      el("td", {}, t().verdicts[line.verdict] + (line.cut_verdict ? " (" + t().cutVerdicts[line.cut_verdict] + ")" : "") +
        (line.reason ? ": " + line.reason : "")),
      el("td", {}, disks || "\u2013"),
      el("td", {}, line.files > 0 ? line.files_whole + " / " + line.files : "\u2013"),
      el("td", {}, el("code", {}, line.disks.map((d) => d.content_sha1.slice(0, 8)).join(" "))),
      el("td", { class: "dat" }, rowDat(line)),
      el("td", {}, line.verdict === "unreadable" ? "" : toggle))];
    if (row.open && row.entry) {
      const report = row.entry.report;
      const shown = { maps: row.entry.maps, openMaps: row.openMaps || (row.openMaps = new Set()), file: { name: line.source[line.source.length - 1] } };
      const cell = el("td", { colspan: String(t().columns.length) });
      if (report) {
        const verdict = imageVerdict(report);
        cell.append(el("p", { class: verdictClass(verdict.state) }, verdict.text), renderAnomalies(report.anomalies) || "",
          verdict.state === "not-d88" ? "" : renderFingerprints(report) || "",
          ...(verdict.state === "not-d88" ? [] : report.disks.map((disk) => renderDisk(shown, disk))));
      } else {
        cell.append(el("p", { class: "error" }, row.entry.error || t().failed("")));
      }
      nodes.push(el("tr", { class: "opened" }, cell));
    }
    return nodes;
  }

  function renderCollection() {
    const box = $("#collection");
    if (collection.rows.length === 0 && collection.totals === null && collection.error === "") {
      box.replaceChildren();
      return;
    }
    const head = el("tr", {}, ...t().columns.map((c) => el("th", { scope: "col" }, c)));
    // The totals first, and the rows of one verdict at a time where asked.
    const filter = el("select", { id: "verdict-filter", onchange: (e) => {
      collection.filter = e.target.value;
      render();
      document.getElementById("verdict-filter").focus();
    } }, el("option", { value: "" }, t().allVerdicts),
    ...Object.keys(t().verdicts).map((v) => el("option", { value: v }, t().verdicts[v])));
    filter.value = collection.filter;
    const shown = collection.rows.map((row, index) => ({ row, index })).filter(({ row }) => !collection.filter || row.line.verdict === collection.filter);
    box.replaceChildren(
      collection.totals ? el("p", { class: "totals", role: "status" }, t().totals(collection.totals)) : "",
      collection.rows.length > 0 ? el("p", { class: "filter" }, el("label", { for: "verdict-filter" }, t().showOnly, " "), filter) : "",
      el("table", { class: "collection" }, el("caption", {}, t().collection), el("thead", {}, head),
        el("tbody", {}, ...shown.flatMap(({ row, index }) => renderRow(row, index)))),
      collection.error ? el("pre", { class: "messages" }, collection.error) : "");
  }

  globalThis.d88cutPage = { images, take, collection, takeDats, dats, clearAll };

  window.addEventListener("DOMContentLoaded", async () => {
    render();
    $("#language").addEventListener("change", (e) => { language = e.target.value; render(); });
    // Each choice is taken, and the input emptied: the same file chosen
    // again is checked again.
    const chosenFrom = (input) => {
      const files = Array.from(input.files);
      input.value = "";
      return take(files);
    };
    $("#files").addEventListener("change", (e) => chosenFrom(e.target));
    $("#folder").addEventListener("change", (e) => chosenFrom(e.target));
    $("#clear").addEventListener("click", clearAll);
    $("#dats").addEventListener("change", (e) => takeDats(e.target.files));
    const zone = $("#drop");
    zone.addEventListener("dragover", (e) => { e.preventDefault(); zone.classList.add("over"); });
    zone.addEventListener("dragleave", () => zone.classList.remove("over"));
    zone.addEventListener("drop", (e) => { e.preventDefault(); zone.classList.remove("over"); take(e.dataTransfer.files); });
    $("#cancel").addEventListener("click", cancel);
    await globalThis.d88cutLoaded;
    await d88cut.ready;
    $("#files").disabled = false;
    $("#folder").disabled = false;
    $("#dats").disabled = false;
    document.body.dataset.ready = "yes";
  });
})();
