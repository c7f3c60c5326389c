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
// No script may end the element it stands in.
const inline = (code) => "<script>\n" + code.replace(/<\/(script)/gi, "<\\/$1") + "\n</script>";
const scripts = [
  join(modules, "fflate/umd/index.js"),
  moduleJs,
  join(here, "texts.js"),
  join(here, "api.js"),
  join(here, "app.js"),
].map((path) => inline(read(path)));
const page = read(join(here, "index.html"))
  .replace("/*STYLE*/", () => read(join(here, "style.css")))
  .replace("<!--SCRIPTS-->", () => scripts.join("\n"));
writeFileSync(output, page);
console.log(`wrote ${output}: ${Buffer.byteLength(page)} bytes`);
