// Renders the brand images from the SVG drawings beside this file into
// web/public: the product mark (941 px PNG, twice under two names), the
// partner's word mark (476 x 134 PNG) and the page icon (16, 32 and 48 px,
// 32 bits per pixel). Run: node web/app/brand/generate.mjs
import { readFile, writeFile } from "node:fs/promises";
import { dirname, join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { chromium } from "playwright-core";
import ts from "typescript";

const here = dirname(fileURLToPath(import.meta.url));

// Node 20 cannot import TypeScript, so the shared Chromium settings are transpiled here.
async function chromiumLaunchOptions() {
  const source = await readFile(join(here, "../../chromium.ts"), "utf8");
  const { outputText } = ts.transpileModule(source, { compilerOptions: { module: ts.ModuleKind.ESNext } });
  return (await import(`data:text/javascript,${encodeURIComponent(outputText)}`)).chromiumLaunchOptions();
}
const publicDir = join(here, "../../public");
const fontFile = pathToFileURL(
  join(here, "../../node_modules/@fontsource-variable/space-grotesk/files/space-grotesk-latin-wght-normal.woff2"),
).href;

function pageFor(svg, width, height) {
  return `<!doctype html><html><head><style>
    @font-face { font-family: "Space Grotesk Variable"; src: url("${fontFile}") format("woff2"); font-weight: 300 700; }
    html, body { margin: 0; background: transparent; }
    svg { display: block; width: ${width}px; height: ${height}px; }
  </style></head><body>${svg}</body></html>`;
}

async function renderPng(browser, svgName, width, height) {
  const svg = await readFile(join(here, svgName), "utf8");
  const page = await browser.newPage({ viewport: { width, height } });
  const file = join("/tmp", `tolvane-brand-${svgName}.html`);
  await writeFile(file, pageFor(svg, width, height));
  await page.goto(pathToFileURL(file).href);
  await page.evaluate(() => document.fonts.ready);
  const png = await page.screenshot({ omitBackground: true, clip: { x: 0, y: 0, width, height } });
  await page.close();
  return png;
}

// The RGBA pixels of the product mark drawn at each icon size.
async function iconPixels(browser, sizes) {
  const svg = await readFile(join(here, "product-mark.svg"), "utf8");
  const page = await browser.newPage();
  return page.evaluate(
    async ({ svg, sizes }) => {
      const image = new Image();
      image.src = `data:image/svg+xml;base64,${btoa(svg)}`;
      await image.decode();
      return sizes.map((size) => {
        const canvas = document.createElement("canvas");
        canvas.width = canvas.height = size;
        const context = canvas.getContext("2d");
        context.imageSmoothingQuality = "high";
        context.drawImage(image, 0, 0, size, size);
        return Array.from(context.getImageData(0, 0, size, size).data);
      });
    },
    { svg, sizes },
  );
}

// An ICO file whose images are 32-bit BMPs (bottom-up BGRA plus an AND mask).
function icoFile(images) {
  const entries = images.map(({ size, rgba }) => {
    const maskRow = Math.ceil(size / 32) * 4;
    const body = Buffer.alloc(40 + size * size * 4 + maskRow * size);
    body.writeUInt32LE(40, 0);
    body.writeInt32LE(size, 4);
    body.writeInt32LE(size * 2, 8);
    body.writeUInt16LE(1, 12);
    body.writeUInt16LE(32, 14);
    body.writeUInt32LE(size * size * 4 + maskRow * size, 20);
    for (let y = 0; y < size; y += 1) {
      for (let x = 0; x < size; x += 1) {
        const from = ((size - 1 - y) * size + x) * 4;
        const to = 40 + (y * size + x) * 4;
        body[to] = rgba[from + 2];
        body[to + 1] = rgba[from + 1];
        body[to + 2] = rgba[from];
        body[to + 3] = rgba[from + 3];
        if (rgba[from + 3] === 0) {
          const maskByte = 40 + size * size * 4 + (size - 1 - y) * maskRow + (x >> 3);
          body[maskByte] |= 0x80 >> (x & 7);
        }
      }
    }
    return { size, body };
  });
  const header = Buffer.alloc(6 + 16 * entries.length);
  header.writeUInt16LE(0, 0);
  header.writeUInt16LE(1, 2);
  header.writeUInt16LE(entries.length, 4);
  let offset = header.length;
  entries.forEach(({ size, body }, index) => {
    const at = 6 + index * 16;
    header[at] = size;
    header[at + 1] = size;
    header.writeUInt16LE(1, at + 4);
    header.writeUInt16LE(32, at + 6);
    header.writeUInt32LE(body.length, at + 8);
    header.writeUInt32LE(offset, at + 12);
    offset += body.length;
  });
  return Buffer.concat([header, ...entries.map((entry) => entry.body)]);
}

const browser = await chromium.launch({ ...(await chromiumLaunchOptions()), headless: true });
try {
  const mark = await renderPng(browser, "product-mark.svg", 941, 941);
  await writeFile(join(publicDir, "brand/zq-logo-b.png"), mark);
  await writeFile(join(publicDir, "brand/zq-logo-app.png"), mark);
  await writeFile(join(publicDir, "brand/velmorth-logo.png"), await renderPng(browser, "partner-wordmark.svg", 476, 134));
  const sizes = [16, 32, 48];
  const pixels = await iconPixels(browser, sizes);
  await writeFile(join(publicDir, "favicon.ico"), icoFile(sizes.map((size, i) => ({ size, rgba: pixels[i] }))));
} finally {
  await browser.close();
}
