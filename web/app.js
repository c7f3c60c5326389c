// The page: images chosen or dropped, each checked at once and shown as
// d88info reports it; "Cut" gives the files as d88cut writes them, each to
// download or all in one zip. It uses nothing but the API of api.js.
"use strict";
(function () {
  const texts = globalThis.d88cutTexts;
  let language = (navigator.language || "en").toLowerCase().startsWith("ja") ? "ja" : "en";
  const t = () => texts[language];
  const images = [];  // {file, bytes, letter, report, line, cut, error}
  const shiftJis = new TextDecoder("shift_jis");
  // The reader reads nothing at or past 2 GiB and one record (65,551 bytes):
  // the build says where that is, once the module is there.
  const readLimit = () => d88cut.readLimit();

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

  // Lets the browser draw (the progress bar) before work that holds the page.
  const paint = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));

  function download(name, bytes, type = "application/octet-stream") {
    const url = URL.createObjectURL(new Blob([bytes], { type }));
    const link = el("a", { href: url, download: name });
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  }

  function setProgress(done, total) {
    const bar = $("#progress");
    bar.hidden = total === 0 || done >= total;
    bar.max = Math.max(total, 1);
    bar.value = done;
    $("#progress-label").textContent = bar.hidden ? "" : t().working;
  }

  function check(image) {
    image.error = null;
    try {
      const result = d88cut.infoLine(image.bytes, { letter: image.letter, name: image.file.name });
      image.line = result.line;
      image.report = result.line === "" ? null : JSON.parse(result.line);
      if (image.report === null) image.error = t().failed(shiftJis.decode(result.stderr));
    } catch (e) {
      image.error = t().failed(String(e && e.message ? e.message : e));
    }
  }

  function renderAnomalies(list) {
    if (!list || list.length === 0) return null;
    return el("ul", { class: "anomalies" }, ...list.map((a) => {
      const shown = a.particulars.slice();
      const more = a.count - shown.length;
      return el("li", { class: a.class },
        el("span", { class: "badge" }, a.class === "damage" ? t().damage : t().note), " ",
        el("code", {}, a.kind), ": ", shown.join("; "), more > 0 ? "; " + t().more(more) : "");
    }));
  }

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

  function renderDisk(disk) {
    const section = el("section", { class: "disk", "aria-label": t().disk(disk.index) });
    const name = disk.name !== null ? disk.name : disk.name_bytes ? "\u00ab" + disk.name_bytes + "\u00bb" : t().noName;
    const what = disk.recognised_as ? t().recognised(disk.recognised_as) : t().notRecognised(disk.boot_sum);
    section.append(
      el("h4", {}, t().disk(disk.index) + ": " + (name || t().noName)),
      el("p", {}, what, disk.handled_by_letter && disk.handled_as ? " \u2014 " + t().forced(disk.handled_as) : "", " \u2014 ",
        disk.media_name, ", ", t().tracks(disk.tracks_present, disk.records)),
      renderAnomalies(disk.anomalies),
      renderFiles(disk.files));
    if (disk.read_failed) section.append(el("p", { class: "damage" }, t().readError));
    return section;
  }

  function renderCut(image) {
    if (!image.cut) return null;
    const c = image.cut;
    const messages = shiftJis.decode(c.stderr);
    const links = c.files.map((f) => el("li", {},
      el("button", { type: "button", onclick: () => download(f.name, f.bytes) }, f.name), " ", t().bytes(f.bytes.length)));
    return el("div", { class: "cut" },
      el("h4", {}, t().console), el("pre", {}, shiftJis.decode(c.stdout)),
      messages !== "" ? el("h4", {}, t().messages) : null, messages !== "" ? el("pre", { class: "messages" }, messages) : null,
      el("p", {}, c.files.length > 0 ? t().written(c.files.length) : t().noneWritten),
      c.files.length > 0 ? el("ul", { class: "outputs" }, ...links) : null,
      c.files.length > 0 ? el("button", { type: "button", class: "zip", onclick: () => {
        const members = {};
        for (const f of c.files) members[f.name] = f.bytes;
        download(image.file.name.replace(/\.[^.]*$/, "") + "-files.zip", fflate.zipSync(members, { level: 6 }), "application/zip");
      } }, t().zip) : null);
  }

  function renderImage(image, index) {
    const card = el("article", { class: "image", id: "image-" + index, "aria-label": image.file.name });
    card.append(el("h3", {}, image.file.name, " ", el("small", {}, t().bytes(image.file.size))));
    if (image.error) {
      card.append(el("p", { class: "error", role: "alert" }, image.error));
      return card;
    }
    const select = el("select", { id: "letter-" + index, onchange: async (e) => {
      image.letter = e.target.value;
      image.cut = null;
      await paint();
      check(image);
      render();
      document.getElementById("letter-" + index).focus();
    } },
    el("option", { value: "" }, t().letterNone), ...["A", "B", "C"].map((l) => el("option", { value: l.toLowerCase() }, t().letterForce(l))));
    select.value = image.letter;
    card.append(el("div", { class: "controls" },
      el("label", { for: "letter-" + index }, t().letter, " "), select,
      el("button", { type: "button", class: "cut-button", id: "cut-" + index, onclick: async () => {
        setProgress(0, 1);
        await paint();
        try {
          image.cut = d88cut.cut(image.bytes, image.letter, image.file.name);
        } catch (e) {
          image.error = t().failed(String(e && e.message ? e.message : e));
        }
        setProgress(1, 1);
        render();
        const again = document.getElementById("cut-" + index);
        if (again) again.focus();
      } }, t().cut),
      el("button", { type: "button", onclick: () => download(image.file.name + ".jsonl", new TextEncoder().encode(image.line), "application/jsonl") }, t().report)));
    const report = image.report;
    if (image.file.size > readLimit()) card.append(el("p", { class: "error" }, t().tooLarge));
    const notD88 = report.anomalies.some((a) => a.kind === "not-d88");
    card.append(el("p", { class: report.damaged ? "verdict damage" : "verdict sound" },
      notD88 ? t().notD88 : report.damaged ? t().damaged : t().sound, " ", t().disks(report.disks.length)));
    if (report.read_error) card.append(el("p", { class: "error", role: "alert" }, t().readError));
    card.append(renderAnomalies(report.anomalies) || "", ...report.disks.map(renderDisk));
    const cut = renderCut(image);
    if (cut) card.append(cut);
    return card;
  }

  function render() {
    document.documentElement.lang = language;
    document.title = t().title;
    for (const node of document.querySelectorAll("[data-text]")) node.textContent = t()[node.dataset.text];
    $("#language").value = language;
    const list = $("#images");
    list.replaceChildren(...images.map(renderImage));
  }

  async function take(files) {
    const chosen = Array.from(files);
    setProgress(0, chosen.length);
    for (let i = 0; i < chosen.length; ++i) {
      const file = chosen[i];
      const image = { file, bytes: null, letter: "", report: null, line: "", cut: null, error: null };
      images.push(image);
      try {
        image.bytes = new Uint8Array(await file.slice(0, readLimit()).arrayBuffer());
        await paint();
        check(image);
      } catch (e) {
        image.error = t().unreadable(String(e && e.message ? e.message : e));
      }
      setProgress(i + 1, chosen.length);
      render();
    }
  }

  globalThis.d88cutPage = { images, take };

  window.addEventListener("DOMContentLoaded", async () => {
    render();
    $("#language").addEventListener("change", (e) => { language = e.target.value; render(); });
    $("#files").addEventListener("change", (e) => take(e.target.files));
    const zone = $("#drop");
    zone.addEventListener("dragover", (e) => { e.preventDefault(); zone.classList.add("over"); });
    zone.addEventListener("dragleave", () => zone.classList.remove("over"));
    zone.addEventListener("drop", (e) => { e.preventDefault(); zone.classList.remove("over"); take(e.dataTransfer.files); });
    await d88cut.ready;
    $("#files").disabled = false;
    document.body.dataset.ready = "yes";
  });
})();
