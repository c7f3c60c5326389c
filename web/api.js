// d88cut in the page: the run routines of d88cut and d88info, compiled to
// WebAssembly from the same code as the console programs, over an image held
// in memory. What they write is byte for byte what the console programs write.
//
//   await d88cut.ready
//   d88cut.cut(bytes, letter, name)
//       -> {status, stdout, stderr, files: [{name, bytes}]}
//       bytes: the image (an ArrayBuffer or any view of one, taken by its
//       bytes); letter: "", "a", "b" or "c", as d88cut's second argument ("",
//       null or leaving it out: no letter); name: the image's file name, as
//       messages give it (default "image.d88"). stdout and stderr are the
//       console's bytes (Shift_JIS texts, as they stand); each file's bytes as
//       d88cut writes it. Anything else (a name that is not well-formed
//       UTF-16, bytes of another type) is a TypeError.
//   d88cut.info(bytes, {tracks, letter, name})
//       -> d88info's report on the image, the JSON line parsed
//   d88cut.infoLine(bytes, {tracks, letter, name, files})
//       -> {status, line, stderr}: the JSON line itself, and d88info's status;
//       a report larger than the page can hold as text is a RangeError that
//       says so; with files, each disk's file system and its files, as
//       d88info --files gives them
//   d88cut.fileBytes(bytes, {name, disk, index, salvage, fill, textEof})
//       -> {state, bytes}: file `index` of disk `disk`'s file system, as
//       d88info --files lists the disk's files; state "whole" (bytes the
//       file's), "salvaged" (salvage: what was read, fill for the rest),
//       "not whole" (no bytes) or "none" (no such file)
//   d88cut.maps(bytes, {letter, name})
//       -> [{disk, svg}]: d88info --files --map's picture of each disk of the
//       image, as SVG text, in the order of the disks
//   d88cut.infoAll(files)
//       -> {status, stderr, images: [...], totals}: d88info --summary --json
//       over a collection, as the command line reads it: files is a list of
//       {name, bytes}, a name being a file's path in the collection ("a.zip",
//       "set1/GAME.d88": the folder's own relative path); archives (zip, lzh,
//       7z, cab, rar, tar, compressed files) are read through libarchive, as
//       the command line reads them. images holds one summary line, parsed,
//       a found image, in the order of the walk; totals the totals line.
//   d88cut.entryOf(source)
//       -> {report, maps: [{disk, svg}]}: the full report and the pictures of
//       the image that a summary line of the last infoAll names by its source
//   d88cut.setDats(files)
//       -> {status, stderr, dats: [{path, files}]}: DATs (Logiqx XML,
//       ClrMamePro text, MAME software lists; files is a list of {name,
//       bytes}) that every later check matches fingerprints against, as
//       d88info --dat reads them; an empty list takes them away. Where one
//       cannot be read, stderr says why and no DAT is kept.
//   d88cut.takenAsArchive(bytes, name) -> whether infoAll reads a file of
//       that name, whose first bytes are `bytes` (512 are enough), as an
//       archive: by those bytes, or an .iso by its name
//   d88cut.memoryBytes() -> the bytes the WebAssembly memory holds
//   d88cut.readLimit() -> the first byte of an image the reader never reads
//
// The page's own work runs the same calls in a worker of its own (the
// engine's text, d88cutEngineUrl, run again there), so that a long check
// never holds the page and can be cancelled.
//
// Nothing leaves the page: there is no request to any other place.
"use strict";
(function () {
  const work = "/work/out";
  let module = null;

  // The module's WebAssembly, as the page build put it beside the module.
  function wasmBinary() {
    const text = atob(globalThis.d88cutWasmBase64);
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    return bytes;
  }

  const ready = createD88cutModule({ print: () => {}, printErr: () => {}, wasmBinary: wasmBinary() }).then((m) => {
    module = m;
    m.FS.mkdir("/work");
    m.FS.mkdir(work);
    return api;
  });

  function needModule() {
    if (module === null) throw new Error("d88cut is not ready yet: await d88cut.ready first");
    return module;
  }

  // The image alone in the folder the run works in. The file is the caller's
  // bytes themselves, not a copy (the run only reads it).
  function place(bytes, name) {
    const FS = needModule().FS;
    for (const entry of FS.readdir(work)) {
      if (entry !== "." && entry !== "..") FS.unlink(work + "/" + entry);
    }
    FS.writeFile(work + "/" + name, imageBytes(bytes), { canOwn: true });
  }

  // The bytes of an ArrayBuffer or of any view of one (a Uint8Array, a
  // DataView, an Int16Array...), as they lie in memory, never converted
  // element by element.
  function imageBytes(bytes) {
    if (bytes instanceof ArrayBuffer) return new Uint8Array(bytes);
    if (ArrayBuffer.isView(bytes)) return new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    throw new TypeError("the image must be an ArrayBuffer or a view of one, not " + Object.prototype.toString.call(bytes));
  }

  // A lone surrogate would become U+FFFD on the way to UTF-8, and the name
  // would not be the one given.
  const loneSurrogate = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/;

  function checkedName(name) {
    if (typeof name !== "string" || loneSurrogate.test(name)) {
      throw new TypeError("the name must be a well-formed string: " + JSON.stringify(name));
    }
    if (name === "" || name === "." || name === ".." || name.includes("/") || name.includes("\0") ||
        name.includes("\x01")) {
      throw new TypeError("not a file name: " + JSON.stringify(name));
    }
    return name;
  }

  function checkedLetter(letter) {
    if (letter === null || letter === undefined) return "";
    if (typeof letter !== "string" || loneSurrogate.test(letter)) {
      throw new TypeError("the letter must be a string: " + JSON.stringify(letter));
    }
    return letter;
  }

  // Runs an entry routine with its argument vector (joined by a 0x01 byte,
  // which no file name here holds).
  function run(entry, args) {
    const m = needModule();
    const status = m.ccall(entry, "number", ["string"], [args.join("\x01")]);
    return { status, stdout: m.FS.readFile("/work/stdout"), stderr: m.FS.readFile("/work/stderr") };
  }

  function cut(bytes, letter = "", name = "image.d88") {
    name = checkedName(name);
    letter = checkedLetter(letter);
    place(bytes, name);
    // An image named like an option is still an image.
    const path = name === "--help" || name === "--version" ? "./" + name : name;
    const args = ["d88cut", path];
    if (letter !== "") args.push(letter);
    const result = run("d88cutWebCut", args);
    const FS = module.FS;
    result.files = FS.readdir(work)
      .filter((entry) => entry !== "." && entry !== ".." && entry !== name)
      .sort()
      .map((entry) => ({ name: entry, bytes: FS.readFile(work + "/" + entry) }));
    return result;
  }

  // The most UTF-16 units a string holds in V8 (2^29 - 24), and so the longest
  // report the page can hand on as text.
  const kMaxReportUnits = 2 ** 29 - 24;

  function infoLine(bytes, { tracks = false, letter = "", name = "image.d88", files = false } = {}) {
    name = checkedName(name);
    letter = checkedLetter(letter);
    place(bytes, name);
    const args = ["d88info", "--json", ...datOptions()];
    if (tracks) args.push("--tracks");
    if (files) args.push("--files");
    if (letter !== "") args.push("--letter", letter);
    args.push("--", name);
    const result = run("d88cutWebInfo", args);
    // Each byte of UTF-8 is at most one UTF-16 unit.
    let line = null;
    if (result.stdout.length <= kMaxReportUnits) {
      try {
        line = new TextDecoder().decode(result.stdout);
      } catch (error) {
        line = null;
      }
    }
    if (line === null || (line === "" && result.stdout.length > 0)) {
      throw new RangeError(`d88info's report is ${result.stdout.length} bytes, more than the page can hold as text ` +
        `(${kMaxReportUnits} characters); the command line writes it whole`);
    }
    return { status: result.status, line, stderr: result.stderr };
  }

  function info(bytes, options = {}) {
    const result = infoLine(bytes, options);
    if (result.line === "") throw new Error(new TextDecoder().decode(result.stderr) || "d88info wrote nothing");
    return JSON.parse(result.line);
  }

  // d88info in `folder` (the collection's, so that its paths are the user's
  // own), as run() gives it.
  function runInfoIn(folder, args) {
    const m = needModule();
    const status = m.ccall("d88cutWebInfoIn", "number", ["string", "string"], [folder, args.join("\x01")]);
    return { status, stdout: m.FS.readFile("/work/stdout"), stderr: m.FS.readFile("/work/stderr") };
  }

  const jsonLines = (bytes) => new TextDecoder().decode(bytes).split("\n").filter((l) => l !== "").map((l) => JSON.parse(l));

  function removeTree(FS, path) {
    if (!FS.analyzePath(path).exists) return;
    for (const entry of FS.readdir(path)) {
      if (entry === "." || entry === "..") continue;
      const inside = path + "/" + entry;
      if (FS.isDir(FS.stat(inside).mode)) removeTree(FS, inside);
      else FS.unlink(inside);
    }
    FS.rmdir(path);
  }

  function freshFolder(path) {
    const FS = needModule().FS;
    removeTree(FS, path);
    FS.mkdir(path);
  }

  // The pictures that a JSON line (a report or a summary) names, from
  // `folder`, in the order of the disks.
  function picturesOf(line, folder) {
    const decoder = new TextDecoder();
    return line.disks.filter((d) => d.map).map((d) => ({
      disk: d.index, svg: decoder.decode(module.FS.readFile(folder + "/" + d.map)),
    }));
  }

  const mapsFolder = "/work/maps";

  function maps(bytes, { letter = "", name = "image.d88" } = {}) {
    name = checkedName(name);
    letter = checkedLetter(letter);
    place(bytes, name);
    freshFolder(mapsFolder);
    // The files of each disk's file system are outlined too.
    const args = ["d88info", "--summary", "--json", "--files", "--map", mapsFolder];
    if (letter !== "") args.push("--letter", letter);
    args.push("--", name);
    const line = jsonLines(run("d88cutWebInfo", args).stdout).find((l) => l.disks);
    return line ? picturesOf(line, mapsFolder) : [];
  }

  const collectionFolder = "/work/all";
  const collectionMaps = "/work/allmaps";

  // The top-level entries of the last collection, sorted, as d88info takes them.
  let collectionEntries = [];

  function infoAll(files) {
    const FS = needModule().FS;
    if (!Array.isArray(files)) throw new TypeError("infoAll takes a list of {name, bytes}");
    freshFolder(collectionFolder);
    const top = new Set();
    for (const file of files) {
      const parts = String(file && file.name).split("/");
      parts.forEach(checkedName);
      let folder = collectionFolder;
      for (const part of parts.slice(0, -1)) {
        folder += "/" + part;
        if (!FS.analyzePath(folder).exists) FS.mkdir(folder);
      }
      FS.writeFile(folder + "/" + parts[parts.length - 1], imageBytes(file.bytes), { canOwn: true });
      top.add(parts[0]);
    }
    collectionEntries = [...top].sort();
    const result = runInfoIn(collectionFolder, ["d88info", "--summary", "--json", ...datOptions(), "--", ...collectionEntries]);
    const lines = jsonLines(result.stdout);
    const totals = lines.length > 0 && lines[lines.length - 1].totals ? lines.pop().totals : null;
    return { status: result.status, stderr: result.stderr, images: lines, totals };
  }

  function entryOf(source) {
    if (!Array.isArray(source) || source.length === 0 || !collectionEntries.length) {
      throw new TypeError("entryOf takes the source of a line of the last infoAll");
    }
    freshFolder(collectionMaps);
    // The file that holds it, alone: its report and its pictures.
    const result = runInfoIn(collectionFolder, ["d88info", "--json", ...datOptions(), "--map", collectionMaps, "--", source[0]]);
    const wanted = JSON.stringify(source);
    const report = jsonLines(result.stdout).find((r) => JSON.stringify(r.source) === wanted) || null;
    return { report, maps: report === null ? [] : picturesOf(report, collectionMaps) };
  }

  // The DATs every check matches against, each in a folder of its own under
  // its own name (two may share one), as paths from the root.
  const datFolder = "/work/dats";
  let datPaths = [];
  const datOptions = () => datPaths.flatMap((path) => ["--dat", path]);

  function setDats(files) {
    if (!Array.isArray(files)) throw new TypeError("setDats takes a list of {name, bytes}");
    const FS = needModule().FS;
    freshFolder(datFolder);
    datPaths = [];
    if (files.length === 0) return { status: 0, stderr: new Uint8Array(0), dats: [] };
    const paths = files.map((file, i) => {
      const name = checkedName(String(file && file.name));
      FS.mkdir(datFolder + "/" + i);
      FS.writeFile(datFolder + "/" + i + "/" + name, imageBytes(file.bytes), { canOwn: true });
      return datFolder + "/" + i + "/" + name;
    });
    // Read once over nothing: the totals say how many entries each gave.
    const empty = "/work/nothing";
    freshFolder(empty);
    const result = runInfoIn(empty, ["d88info", "--summary", "--json", ...paths.flatMap((p) => ["--dat", p]), "--", "."]);
    const totals = jsonLines(result.stdout).find((l) => l.totals);
    // Said by the names the person chose, not the folders they were put in.
    const stderr = new TextDecoder().decode(result.stderr).split("\n")
      .filter((l) => l !== "" && !l.endsWith(": nothing to check"))
      .map((l) => l.split(datFolder + "/").map((part, i) => (i === 0 ? part : part.replace(/^\d+\//, ""))).join(""))
      .join("\n");
    if (!totals) {
      removeTree(FS, datFolder);
      return { status: result.status, stderr: new TextEncoder().encode(stderr), dats: [] };
    }
    datPaths = paths;
    return { status: 0, stderr: new TextEncoder().encode(stderr), dats: totals.totals.dats };
  }

  const fileStates = ["whole", "salvaged", "not whole", "none"];

  function fileBytes(bytes, { name = "image.d88", disk = 0, index = 0, salvage = false, fill = 0, textEof = false } = {}) {
    name = checkedName(name);
    for (const [what, value, most] of [["disk", disk, 63], ["index", index, 1 << 20], ["fill", fill, 255]]) {
      if (!Number.isInteger(value) || value < 0 || value > most) throw new TypeError(what + " must be a whole number from 0 to " + most);
    }
    place(bytes, name);
    const m = needModule();
    const code = m.ccall("d88cutWebFile", "number", ["string", "number", "number", "number", "number", "number"],
      [work + "/" + name, disk, index, salvage ? 1 : 0, fill, textEof ? 1 : 0]);
    const state = fileStates[code] || "none";
    return { state, bytes: code <= 1 ? m.FS.readFile("/work/file") : null };
  }

  // Bytes the module's memory holds now (it grows as needed, to 256 MiB).
  const memoryBytes = () => needModule().HEAPU8.length;

  const readLimit = () => needModule().ccall("d88cutWebReadLimit", "number", [], []);

  function takenAsArchive(bytes, name) {
    const head = imageBytes(bytes).subarray(0, 512);
    return needModule().ccall("d88cutWebTakenAsArchive", "number", ["string", "array", "number"],
      [String(name), head, head.length]) === 1;
  }

  const api = { ready, cut, info, infoLine, fileBytes, maps, infoAll, entryOf, setDats, memoryBytes, readLimit, takenAsArchive };
  globalThis.d88cut = api;

  // In the page's worker, where the page's own work runs (so that the page
  // never freezes, and the person can end a check that takes long): each
  // call posted as {id, call, args} is answered {id, result} or {id, error},
  // and a collection's progress goes as {progress: {written, found, bytes}}.
  if (typeof WorkerGlobalScope !== "undefined" && globalThis instanceof WorkerGlobalScope) {
    const calls = new Set(["cut", "infoLine", "fileBytes", "maps", "infoAll", "entryOf", "setDats", "readLimit"]);
    globalThis.d88cutProgress = (written, found, bytes) => globalThis.postMessage({ progress: { written, found, bytes } });
    globalThis.onmessage = async ({ data }) => {
      try {
        await ready;
        if (!calls.has(data.call)) throw new TypeError("no such call: " + String(data.call));
        globalThis.postMessage({ id: data.id, result: api[data.call](...data.args) });
      } catch (error) {
        const name = error instanceof RangeError ? "RangeError" : error instanceof TypeError ? "TypeError" : "Error";
        globalThis.postMessage({ id: data.id, error: { name, message: String(error && error.message ? error.message : error) } });
      }
    };
  }
})();
