// Voucher pages and cheque backs printed to PDF from the real window, and measured: the
// sheets, their size, and where the texts landed.
import { execFileSync } from "node:child_process";
import { existsSync, rmSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { readInk, renderGreyPage } from "./pdf-raster.ts";
import { callBridge, launchApp, makeUserFolders, waitFor, type RunningApp, type Session } from "./webdriver.ts";

// The program's own Private host, known once it runs.
let hostUrl: string;
const pointsPerMm = 72 / 25.4;
const longMemo = "Annual rent for Tower B unit 1207 including chiller, service charge and parking bay P2-114 (2026).";

interface PdfWord {
  text: string;
  xMin: number;
  yMin: number;
  xMax: number;
  yMax: number;
}

interface PdfPage {
  widthMm: number;
  heightMm: number;
  words: PdfWord[];
}

// Every page's size and words with their boxes in points, from pdftotext's bounding boxes.
function readPdf(pdf: string): PdfPage[] {
  const html = execFileSync("pdftotext", ["-bbox", pdf, "-"], { encoding: "utf8" });
  return Array.from(html.matchAll(/<page width="([\d.]+)" height="([\d.]+)">([\s\S]*?)<\/page>/g), (page) => ({
    widthMm: Math.round(Number(page[1]) / pointsPerMm),
    heightMm: Math.round(Number(page[2]) / pointsPerMm),
    words: Array.from(
      page[3].matchAll(/<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)<\/word>/g),
      (word) => ({ text: word[5], xMin: Number(word[1]), yMin: Number(word[2]), xMax: Number(word[3]), yMax: Number(word[4]) }),
    ),
  }));
}

async function hostCall(deviceId: string, method: string, path: string, body?: unknown) {
  const answer = await fetch(hostUrl + path, {
    method,
    headers: { "X-Device-Id": deviceId, ...(body === undefined ? {} : { "Content-Type": "application/json" }) },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  if (answer.status !== 200) throw new Error(`${method} ${path}: ${answer.status} ${await answer.text()}`);
  return (await answer.json()) as Record<string, unknown>;
}

// Clicks the first element matching the selector whose text is the given one, once it is there.
async function clickText(session: Session, selector: string, text: string): Promise<void> {
  await waitFor(
    () =>
      session.execute<boolean | null>(
        `const [selector, text] = arguments;
         const found = Array.from(document.querySelectorAll(selector)).find((element) => element.textContent.trim() === text);
         if (found) found.click();
         return found ? true : null;`,
        selector,
        text,
      ).then((clicked) => clicked ?? undefined),
    60_000,
    `"${text}" to click`,
  );
}

// Prints the voucher open in its dialog and waits for the PDF; the deck stays up until
// printing has ended, and only then is cleared.
async function printOpenVoucher(session: Session, pdf: string): Promise<void> {
  await clickText(session, '[role="dialog"] button', "Print");
  await waitFor(async () => (existsSync(pdf) ? true : undefined), 60_000, "the printed PDF");
  await waitFor(
    async () =>
      (await session.execute<string>(
        `return document.querySelector('[data-print-deck-root="saved-payment-voucher"]').getAttribute("data-print-active")`,
      )) === "false"
        ? true
        : undefined,
    60_000,
    "the voucher deck to be cleared",
  );
}

describe("printing from the real window", () => {
  const folders = makeUserFolders();
  const pdf = join(folders.env.HOME, "printed.pdf");
  let app: RunningApp;
  let deviceId: string;

  // This computer as an office's Private host, with the workspace stored as a set-up would.
  beforeAll(async () => {
    app = await launchApp({ ...folders.env, TOLVANE_TEST_PRINT_PDF: pdf });
    hostUrl = app.hostUrl;
    const { session } = app;
    const identity = await callBridge(session, "get_machine_id");
    if (!identity.ok) throw new Error(identity.error);
    deviceId = identity.value as string;
    const started = await callBridge(session, "start_private_server", { lanAccess: false });
    if (!started.ok) throw new Error(started.error);
    const activated = await fetch(`${hostUrl}/api/private/activate`, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({
        registration: {
          deploymentMode: "private",
          appType: "REAL_ESTATE",
          deviceId,
          companyName: "Harbour Office",
          companyAddress: "Office 1204, Marina Plaza\nDubai",
        },
      }),
    });
    expect(activated.status).toBe(200);
    // A one-cheque voucher whose remark is 98 characters long.
    await hostCall(deviceId, "POST", "/api/app/payment-vouchers", {
      templateId: "t-1",
      templateName: "ENBD Standard",
      bankLabel: "Emirates NBD",
      voucherNo: "PV-2026-00418",
      customer: "Sara Haddad",
      unit: "U-7",
      contactNo: "",
      propertyRef: "",
      memo: "",
      currencyCode: "AED",
      decimalPlaces: 2,
      totalAmount: "12,345.67",
      chequeCount: 1,
      cheques: [{ number: 7, date: "18/12/2026", amount: "12,345.67", payee: "Sara Haddad", remarks: longMemo }],
    });
    const registration = (await hostCall(deviceId, "GET", "/api/app/validate")).registration;
    await session.execute(
      `const [config, profile] = arguments;
       localStorage.setItem("marrowbeckfern.runtimeConfig", JSON.stringify(config));
       localStorage.setItem("marrowbeckfern.registration", JSON.stringify(profile));
       location.reload();`,
      { mode: "private", apiBaseUrl: `${hostUrl}/`, lanSharing: false },
      registration,
    );
  });
  afterAll(async () => {
    await app?.stop();
    folders.remove();
  });

  it("prints a 13-cheque voucher on two A4 sheets, the second a continuation ending in the total and signatures", async () => {
    const { session } = app;
    await hostCall(deviceId, "POST", "/api/app/payment-vouchers", {
      templateId: "t-1",
      templateName: "ENBD Standard",
      bankLabel: "Emirates NBD",
      voucherNo: "CN-13",
      customer: "Sara Haddad",
      unit: "U-13",
      contactNo: "",
      propertyRef: "",
      memo: "Rent",
      currencyCode: "AED",
      decimalPlaces: 2,
      totalAmount: "13,000.00",
      chequeCount: 13,
      cheques: Array.from({ length: 13 }, (_, index) => ({
        number: index + 1,
        date: `${String(index + 1).padStart(2, "0")}/02/2026`,
        amount: "1,000.00",
        payee: "Sara Haddad",
        remarks: "",
      })),
    });
    await clickText(session, "a", "Saved Payment Vouchers");
    await clickText(session, "[data-saved-voucher] span span", "CN-13 / Sara Haddad");
    await printOpenVoucher(session, pdf);

    const pages = readPdf(pdf);
    expect(pages.map((page) => [page.widthMm, page.heightMm])).toEqual([
      [210, 297],
      [210, 297],
    ]);
    const text = (page: PdfPage) => page.words.map((word) => word.text).join(" ");
    const [first, second] = pages;
    expect(text(first)).toContain("Page 1 of 2");
    expect(text(first)).not.toContain("Continuation");
    expect(text(first)).not.toContain("Received");
    expect(text(second)).toContain("Page 2 of 2");
    expect(text(second)).toContain("Voucher Continuation");
    // The voucher date heads each sheet; then twelve cheque dates on the first, the thirteenth on the second.
    expect(first.words.filter((word) => word.text === "Feb").length).toBe(1 + 12);
    expect(second.words.filter((word) => word.text === "Feb").length).toBe(1 + 1);
    const total = second.words.find((word) => word.text === "Total");
    const received = second.words.find((word) => word.text === "Received");
    expect(total).toBeDefined();
    expect(received).toBeDefined();
    expect(received!.yMin).toBeGreaterThan(total!.yMax);
    // Nothing is cut: every word lies inside its sheet, clear of the 12 mm page margin.
    const sheetWidth = 210 * pointsPerMm;
    const sheetHeight = 297 * pointsPerMm;
    for (const page of pages) {
      for (const word of page.words) {
        expect(word.xMin).toBeGreaterThan(10 * pointsPerMm);
        expect(word.xMax).toBeLessThan(sheetWidth - 10 * pointsPerMm);
        expect(word.yMax).toBeLessThan(sheetHeight - 10 * pointsPerMm);
      }
    }
  });
  it("prints a 98-character memo in full, and the right-aligned header to the right margin", async () => {
    const { session } = app;
    await clickText(session, '[role="dialog"] button', "Close");
    rmSync(pdf, { force: true });
    await clickText(session, "[data-saved-voucher] span span", "PV-2026-00418 / Sara Haddad");
    // Where the page puts the right ends of the voucher number and the page count, in mm.
    const rightEnds = await waitFor(
      () =>
        session.execute<number[] | null>(
          `const page = document.querySelector('[data-print-deck-root="saved-payment-voucher"] [data-voucher-page]');
           if (!page) return null;
           const texts = Array.from(page.querySelectorAll("div, span, p")).filter((element) =>
             element.children.length === 0 && /^(No : PV-2026-00418|Page 1 of 1)$/.test(element.textContent.trim()));
           if (texts.length !== 2) return null;
           const mm = (px) => (px * 25.4) / 96;
           return texts.map((element) => {
             const range = document.createRange();
             range.selectNodeContents(element);
             const box = range.getBoundingClientRect();
             return [mm(box.right - page.getBoundingClientRect().left), mm(box.top - page.getBoundingClientRect().top), mm(box.bottom - page.getBoundingClientRect().top)];
           }).flat();
         `,
        ).then((found) => found ?? undefined),
      60_000,
      "the voucher deck's header",
    );
    await printOpenVoucher(session, pdf);

    const [sheet] = readPdf(pdf);
    expect([sheet.widthMm, sheet.heightMm]).toEqual([210, 297]);
    const words = sheet.words.map((word) => word.text).join(" ");
    expect(words).toContain(longMemo);
    // The figures are text in the PDF as printed: the total box, the cheque's row and the total row.
    expect(sheet.words.filter((word) => word.text === "12,345.67"), JSON.stringify(sheet.words.map((word) => word.text))).toHaveLength(3);
    // The header's right-aligned texts end at the page's 12 mm margin, 198 mm from the
    // left, and their ink ends there too: nothing of them is cut.
    const ink = readInk(pdf, join(folders.env.HOME, "voucher"), 1);
    for (let index = 0; index < rightEnds.length; index += 3) {
      const [right, top, bottom] = rightEnds.slice(index, index + 3);
      expect(right).toBeCloseTo(198, 0);
      const found = ink.box({ left: right - 20, top, right: 210, bottom });
      expect(found).not.toBeNull();
      expect(Math.abs(found!.right - right), `ink ends at ${found!.right} mm, the text at ${right} mm`).toBeLessThanOrEqual(0.5);
    }
  });

  it("prints three cheque backs on pages of the cheque's size, with the whole long text and nothing else", async () => {
    const { session } = app;
    await clickText(session, '[role="dialog"] button', "Close");
    rmSync(pdf, { force: true });
    const leaf = { chequeWidthMm: 203.2, chequeHeightMm: 89.8 };
    await hostCall(deviceId, "POST", "/api/app/cheque-jobs", {
      bank: { id: "b-back", name: "Emirates NBD" },
      template: {
        id: "t-back",
        name: "Back Leaf",
        bankId: "b-back",
        currency: "AED",
        decimalPlaces: 2,
        imageUrl: "",
        imageWidth: 1720,
        imageHeight: 760,
        ...leaf,
        pageWidthMm: leaf.chequeWidthMm,
        pageHeightMm: leaf.chequeHeightMm,
        offsetLeftMm: 0,
        offsetTopMm: 0,
        fontSize: 18,
        fields: [],
      },
      payee: "Sara Haddad",
      crossing: "no_crossing",
      memo: "",
      currencyCode: "AED",
      decimalPlaces: 2,
      amount: "1,000.00",
      mode: "repeat",
      frequency: "1m",
      chequeCount: 3,
      startDate: "01/01/2026",
      voucherNo: "CN-2026-00418",
      customer: "",
      unit: "MH-B-1207",
      contactNo: "+971 50 123 4567",
      propertyRef: "Marina Heights Tower B, Dubai Marina",
      printedChequeIds: [],
      chequeOverrides: {},
      chequePrintableFieldVisibility: {},
      cheques: [],
    });
    await clickText(session, "a", "Saved Cheque Jobs");
    await clickText(session, "[data-saved-job] button", "View");
    await clickText(session, "button", "Print Backside");
    // The deck appears once the back's picture is drawn: one page per cheque of the job.
    await waitFor(
      async () =>
        (await session.execute<number>(`return document.querySelectorAll('body > [data-print-deck-root="true"] .print-page').length`)) === 3
          ? true
          : undefined,
      60_000,
      "the cheque back deck",
    );
    // Print is offered once the picture of the box as it stands (grown to hold the text) is drawn.
    await waitFor(
      async () =>
        (await session.execute<boolean>(
          `return Array.from(document.querySelectorAll("button")).some((button) => button.textContent.trim() === "Print" && !button.disabled)`,
        ))
          ? true
          : undefined,
      60_000,
      "Print to be offered",
    );
    await clickText(session, "button", "Print");
    await waitFor(async () => (existsSync(pdf) ? true : undefined), 60_000, "the printed PDF");

    const pages = readPdf(pdf);
    expect(pages.map((page) => [page.widthMm, page.heightMm])).toEqual([
      [203, 90],
      [203, 90],
      [203, 90],
    ]);
    // The back is a picture: its ink is found on each sheet at 1 px per mm. All of it lies
    // inside the text box (no frame at the edges, no dashed box, no handles), and every
    // sheet carries the same.
    const inkBoxes = pages.map((_, index) => {
      const { width, height, grey } = renderGreyPage(pdf, join(folders.env.HOME, `back-${index + 1}`), index + 1, 1);
      const ink = { left: width, right: -1, top: height, bottom: -1, count: 0 };
      for (let y = 0; y < height; y += 1) {
        for (let x = 0; x < width; x += 1) {
          if (grey(x, y) > 200) continue;
          ink.count += 1;
          ink.left = Math.min(ink.left, x);
          ink.right = Math.max(ink.right, x);
          ink.top = Math.min(ink.top, y);
          ink.bottom = Math.max(ink.bottom, y);
        }
      }
      return ink;
    });
    const [first] = inkBoxes;
    expect(first.count).toBeGreaterThan(30);
    // The box spans 12-88 % across; its text starts after the side margin. The long text
    // ("Property Reference: ...; Contract No: ...; Unit Reference: ...; Contact No: ...")
    // prints whole: four lines of 18 pt text (24 of the stage's 860 pixels a line), where
    // the box as it first stood held two.
    const linePitchMm = (24 / 860) * leaf.chequeWidthMm;
    expect(first.left).toBeGreaterThanOrEqual(Math.floor(0.12 * leaf.chequeWidthMm));
    expect(first.right).toBeLessThanOrEqual(Math.ceil(0.88 * leaf.chequeWidthMm));
    expect(first.bottom - first.top).toBeGreaterThan(3 * linePitchMm);
    expect(inkBoxes.slice(1)).toEqual([first, first]);
  });
});
