// The template creator in the real window: set up as the Private host, add a bank, make a
// template from a drawn cheque image, then print a cheque on it to PDF and find the memo
// where the template's memo box puts it.
import { existsSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { renderGreyPage } from "./pdf-raster.ts";
import { launchApp, makeUserFolders, waitFor, type RunningApp, type Session } from "./webdriver.ts";

// The fixture image: 700 × 300 pixels, so at 96 dots per inch the proposed leaf is
// 185.21 × 79.38 mm, and the straightened image 560 × 240.
const fixture = { width: 700, height: 300 };
const chequeMm = { width: 185.21, height: 79.38 };
// The default memo box: x 0.1, y 0.72, 0.35 × 0.15 of the leaf; its text starts 10
// template pixels in.
const memoBox = { left: 0.1 * chequeMm.width, top: 0.72 * chequeMm.height, bottom: 0.87 * chequeMm.height, right: 0.45 * chequeMm.width };
const textInsetMm = (10 * chequeMm.width) / 560;
const textTopMm = (6 * chequeMm.width) / 560;

const present = <T>(value: T | null) => (value === null ? undefined : value);

// Clicks the first shown, enabled control inside `scope` whose text is (or, with `partial`,
// holds) the text.
function click(session: Session, text: string, partial = false, scope = "body") {
  return waitFor(
    async () =>
      present(
        await session.execute<boolean | null>(
          `const [text, partial, scope] = arguments;
           const found = Array.from(document.querySelectorAll(scope + " :is(button, a, [role=radio], [role=link])")).find((element) => {
             const own = element.textContent.trim();
             return (partial ? own.includes(text) : own === text) && element.offsetParent !== null && !element.disabled;
           });
           if (!found) return null;
           found.click();
           return true;`,
          text,
          partial,
          scope,
        ),
      ),
    60_000,
    `a control "${text}"`,
  );
}

// Types into a React-controlled input the way a keyboard would end up.
function fill(session: Session, selector: string, value: string) {
  return waitFor(
    async () =>
      present(
        await session.execute<boolean | null>(
          `const [selector, value] = arguments;
           const input = document.querySelector(selector);
           if (!input) return null;
           Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, value);
           input.dispatchEvent(new Event("input", { bubbles: true }));
           return true;`,
          selector,
          value,
        ),
      ),
    60_000,
    `the field ${selector}`,
  );
}

const shows = (session: Session, text: string) =>
  waitFor(async () => present(await session.execute<boolean | null>("return document.body.innerText.includes(arguments[0]) || null", text)), 60_000, `"${text}"`);

describe("the template creator in the main window", () => {
  const folders = makeUserFolders();
  const pdf = join(folders.env.HOME, "cheque.pdf");
  let app: RunningApp;

  beforeAll(async () => {
    app = await launchApp({ ...folders.env, TOLVANE_TEST_PRINT_PDF: pdf });
  });
  afterAll(async () => {
    await app?.stop();
    folders.remove();
  });

  it("makes a template from a cheque image and prints a cheque on it with the memo in its box", async () => {
    const { session } = app;
    await click(session, "Private host", true);
    await click(session, "Real estate", true);
    await fill(session, "#workspace-company-name", "Harbour Lettings");
    await click(session, "Continue");
    await click(session, "Templates & Banks");

    await click(session, "Add bank");
    await fill(session, "#bank-name", "Gulf Trade Bank");
    await click(session, "Save bank");
    await shows(session, "Gulf Trade Bank");
    await click(session, "Add cheque template");
    await click(session, "Gulf Trade Bank", true, "[role=dialog]");
    await shows(session, "Upload your cheque image");

    // The image reaches the file input as a chosen file would.
    const chosen = await session.executeAsync<boolean>(
      `const [width, height, done] = arguments;
       const canvas = document.createElement("canvas");
       canvas.width = width;
       canvas.height = height;
       const context = canvas.getContext("2d");
       context.fillStyle = "#eef3ff";
       context.fillRect(0, 0, width, height);
       context.strokeStyle = "#5b6b8c";
       context.strokeRect(20, 20, width - 40, height - 40);
       canvas.toBlob((blob) => {
         const input = document.querySelector('[data-slot="cheque-image-input"]');
         const files = new DataTransfer();
         files.items.add(new File([blob], "fixture-cheque.png", { type: "image/png" }));
         input.files = files.files;
         input.dispatchEvent(new Event("change", { bubbles: true }));
         done(true);
       }, "image/png");`,
      fixture.width,
      fixture.height,
    );
    expect(chosen).toBe(true);
    await shows(session, "Print geometry");
    const proposed = await waitFor(
      async () => present(await session.execute<string | null>("return document.querySelector('#cheque-width-mm')?.value || null")),
      60_000,
      "the proposed width",
    );
    expect(Number(proposed)).toBeCloseTo(chequeMm.width, 1);
    await click(session, "Continue");
    await shows(session, "Cheque layout prepared");
    await click(session, "Continue");
    await fill(session, "#template-name", "Fixture leaf");
    await click(session, "Save template");
    await shows(session, "Fixture leaf");
    expect(await session.execute("return document.body.innerText.includes('185.2 × 79.4 mm')")).toBe(true);

    // A cheque on the new template, printed unturned at the page's top-left.
    await session.execute(
      `localStorage.setItem("marrowbeckfern.printPreferences", JSON.stringify({ orientation: "landscape", alignment: "top-left", flipHorizontal: false, flipVertical: false }));`,
    );
    await click(session, "Print Cheques");
    await click(session, "Gulf Trade Bank", true);
    await click(session, "Fixture leaf", true);
    await fill(session, "#job-memo", "QX 4417");
    await click(session, "Print All");
    await waitFor(async () => (existsSync(pdf) ? true : undefined), 60_000, "the printed PDF");

    // Dark ink at ten pixels per millimetre, in the band of the memo box.
    const { grey } = renderGreyPage(pdf, join(folders.env.HOME, "page"), 1, 10);
    const ink = { left: Infinity, right: -Infinity, top: Infinity, bottom: -Infinity };
    for (let y = Math.floor((memoBox.top - 3) * 10); y < Math.ceil((memoBox.bottom + 3) * 10); y += 1) {
      for (let x = Math.floor((memoBox.left - 5) * 10); x < Math.ceil(memoBox.right * 10); x += 1) {
        if (grey(x, y) >= 128) continue;
        ink.left = Math.min(ink.left, x / 10);
        ink.right = Math.max(ink.right, x / 10);
        ink.top = Math.min(ink.top, y / 10);
        ink.bottom = Math.max(ink.bottom, y / 10);
      }
    }
    expect(ink.left).toBeGreaterThan(memoBox.left + textInsetMm - 1);
    expect(ink.left).toBeLessThan(memoBox.left + textInsetMm + 2);
    // The text starts 6 template pixels below the box's top, and its ink stays in the box.
    expect(ink.top).toBeGreaterThan(memoBox.top + textTopMm - 0.5);
    // Capitals begin about 0.3 of the text size below the text's top.
    expect(ink.top).toBeLessThan(memoBox.top + textTopMm + 3.5);
    expect(ink.bottom).toBeLessThanOrEqual(memoBox.bottom);
    expect(ink.bottom - ink.top).toBeGreaterThan(3);
    expect(ink.bottom - ink.top).toBeLessThan(9);
    // "QX 4417" in 18-point bold is some 20 mm long.
    expect(ink.right - ink.left).toBeGreaterThan(10);
  });
});
