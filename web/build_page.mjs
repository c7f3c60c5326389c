// Writes d88cut.html, one file that works from disk or from any static host:
// the page, its style and every script inlined, the WebAssembly inside the
// module's own script (Emscripten's SINGLE_FILE), and the zip library from
// node_modules as the lockfile pins it.
//
//     node build_page.mjs MODULE_JS NODE_MODULES OUTPUT_HTML
import { readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const [moduleJs, modules, output] = process.argv.slice(2);
if (!moduleJs || !modules || !output) {
  console.error("usage: node build_page.mjs MODULE_JS NODE_MODULES OUTPUT_HTML");
  process.exit(2);
}
const read = (path) => readFileSync(path, "utf8");
// The module would fetch its own embedded data: URL first, which the page's
// Content-Security-Policy refuses with an error in the console before the
// module falls back. The WebAssembly is taken out of it and handed to the
// module as bytes (api.js), so nothing is fetched at all.
const embedded = /wasmBinaryFile\s*=\s*"data:application\/octet-stream;base64,([A-Za-z0-9+/=]*)"/;
function moduleWithoutDataUrl(code) {
  const found = code.match(embedded);
  if (!found) throw new Error(`${moduleJs}: no embedded WebAssembly found (is it built with -sSINGLE_FILE=1?)`);
  return `globalThis.d88cutWasmBase64 = "${found[1]}";\n` + code.replace(embedded, () => 'wasmBinaryFile="d88cut.wasm"');
}
// No script may end the element it stands in.
const escaped = (code) => code.replace(/<\/(script)/gi, "<\\/$1");
const inline = (code) => "<script>\n" + escaped(code) + "\n</script>";
// The engine (the module and its API) stands in the page once, as text: the
// loader runs it from a blob: URL in the page, and again in the page's worker,
// so that the WebAssembly is not held twice in the file.
const engine = moduleWithoutDataUrl(read(moduleJs)) + "\n" + read(join(here, "api.js"));
const loader = `(function () {
  const code = document.getElementById("d88cut-engine").textContent;
  const url = URL.createObjectURL(new Blob([code], { type: "text/javascript" }));
  globalThis.d88cutEngineUrl = url;
  globalThis.d88cutLoaded = new Promise((resolve, reject) => {
    const script = document.createElement("script");
    script.src = url;
    script.onload = () => resolve();
    script.onerror = () => reject(new Error("the page's engine did not load"));
    document.head.append(script);
  });
})();`;
const scripts = [
  '<script type="text/plain" id="d88cut-engine">\n' + escaped(engine) + "\n</script>",
  ...[read(join(modules, "fflate/umd/index.js")), loader, read(join(here, "texts.js")), read(join(here, "app.js"))].map(inline),
];
const page = read(join(here, "index.html"))
  .replace("/*STYLE*/", () => read(join(here, "style.css")))
  .replace("<!--SCRIPTS-->", () => scripts.join("\n"));
writeFileSync(output, page);
console.log(`wrote ${output}: ${Buffer.byteLength(page)} bytes`);
