// Spreadsheet import: time from a file's bytes to a checked result, and peak memory, for
// 10,000-row files. Target: under 2 s per file on this machine. The peer is SheetJS alone
// turning the same file into row objects, measured in the same run.
// Usage: node bench/spreadsheet_import.mjs
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, join, relative, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const root = join(dirname(fileURLToPath(import.meta.url)), "..");
const web = join(root, "web");
const require = createRequire(join(web, "package.json"));
const ts = require("typescript");
const XLSX = require("@e965/xlsx");

const rows = 10_000;
const runs = 3;

// The import modules as plain JavaScript, beside the front end's node_modules so that
// "@e965/xlsx" resolves. Only the files the entry reaches are written.
function transpileImportModules(out) {
  const pending = [join(web, "jobs", "import", "read-spreadsheet.ts")];
  const done = new Set();
  while (pending.length > 0) {
    const file = pending.pop();
    if (done.has(file)) continue;
    done.add(file);
    const source = readFileSync(file, "utf8");
    const { outputText } = ts.transpileModule(source, {
      compilerOptions: { module: ts.ModuleKind.ESNext, target: ts.ScriptTarget.ES2022, verbatimModuleSyntax: false },
    });
    const rewritten = outputText.replace(/from "(\.{1,2}\/[^"]+)"/g, (_, specifier) => {
      const target = resolve(dirname(file), specifier.endsWith(".ts") ? specifier : `${specifier}.ts`);
      pending.push(target);
      return `from "${specifier.replace(/\.ts$/, "")}.js"`;
    });
    const destination = join(out, relative(web, file)).replace(/\.ts$/, ".js");
    mkdirSync(dirname(destination), { recursive: true });
    writeFileSync(destination, rewritten);
  }
}

function chequeRows() {
  return [
    ["Date", "Amount", "Payee", "Memo", "Crossing"],
    ...Array.from({ length: rows }, (_, i) => [`${(i % 28) + 1}/${(i % 12) + 1}/2026`, `${1000 + i}.50`, `Tenant ${i}`, `Unit ${i} rent`, "A/C Payee"]),
  ];
}

function detailRows() {
  return [
    ["Doc No", "Date", "Ref No", "Description", "Amount", "Voucher No"],
    ...Array.from({ length: rows }, (_, i) => [`INV-${i}`, `${(i % 28) + 1}/05/2026`, `REF-${i}`, `Line ${i}`, `${100 + i}.25`, i === 0 ? "PV-1" : ""]),
  ];
}

function writeFiles(folder) {
  const files = [];
  for (const [kind, table] of [["cheques", chequeRows()], ["payment-details", detailRows()]]) {
    const csv = join(folder, `${kind}.csv`);
    writeFileSync(csv, table.map((row) => row.join(",")).join("\n"));
    const book = XLSX.utils.book_new();
    XLSX.utils.book_append_sheet(book, XLSX.utils.aoa_to_sheet(table), "Rows");
    const xlsx = join(folder, `${kind}.xlsx`);
    writeFileSync(xlsx, XLSX.write(book, { type: "buffer", bookType: "xlsx" }));
    files.push({ kind, path: csv }, { kind, path: xlsx });
  }
  return files;
}

// One measurement in a fresh process, so peak memory belongs to that file alone.
const probe = `
  const [modules, kind, path, who] = process.argv.slice(1);
  const { readFileSync } = await import("node:fs");
  const { readSpreadsheetFile } = await import(modules + "/jobs/import/read-spreadsheet.js");
  const XLSX = await import("@e965/xlsx");
  const bytes = new Uint8Array(readFileSync(path));
  const before = process.memoryUsage().rss;
  const start = performance.now();
  let summary;
  if (who === "import") {
    const result = readSpreadsheetFile(kind, { fileName: path, bytes }, 2);
    summary = result.data ? "accepted" : result.errors.length + " errors, first: " + result.errors[0];
  } else {
    const book = XLSX.read(bytes, { type: "array", dense: true });
    summary = XLSX.utils.sheet_to_json(book.Sheets[book.SheetNames[0]], { defval: "" }).length + " rows";
  }
  const ms = performance.now() - start;
  console.log(JSON.stringify({ ms, peakMb: process.resourceUsage().maxRSS / 1024, growthMb: (process.resourceUsage().maxRSS * 1024 - before) / 1048576, summary }));
`;

function measure(modules, file, who) {
  const results = [];
  for (let i = 0; i < runs; i += 1) {
    const out = execFileSync(process.execPath, ["--input-type=module", "-e", probe, modules, file.kind, file.path, who], {
      cwd: modules,
      encoding: "utf8",
    });
    results.push(JSON.parse(out));
  }
  results.sort((a, b) => a.ms - b.ms);
  return results[Math.floor(runs / 2)];
}

const modules = mkdtempSync(join(web, "node_modules", ".bench-import-"));
const data = mkdtempSync(join(modules, "files-"));
try {
  transpileImportModules(modules);
  console.log(`Spreadsheet import, ${rows.toLocaleString("en")} rows, median of ${runs} runs (target < 2000 ms)`);
  for (const file of writeFiles(data)) {
    const ours = measure(modules, file, "import");
    const peer = measure(modules, file, "sheetjs");
    const name = `${file.kind} ${file.path.endsWith(".csv") ? "CSV " : "XLSX"}`;
    console.log(
      `${name.padEnd(22)} ${ours.ms.toFixed(0).padStart(5)} ms  peak ${ours.peakMb.toFixed(0)} MB (+${ours.growthMb.toFixed(0)} MB)` +
        `  | SheetJS alone ${peer.ms.toFixed(0)} ms, ratio ${(ours.ms / peer.ms).toFixed(2)}  | ${ours.summary}`,
    );
  }
} finally {
  rmSync(modules, { recursive: true, force: true });
}
