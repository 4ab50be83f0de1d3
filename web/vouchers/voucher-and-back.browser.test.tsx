// Voucher pages and the cheque back's printed picture in the real browser with the real
// style sheet: the fullest voucher pages still fit their A4 sheet, and the back's picture
// holds the text and nothing else. Screenshots land in web/test-results/printing.
import "../index.css";
import { cleanup, render } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { page } from "vitest/browser";
import { backsideBoxLayout, initialBacksideBox } from "../cheque-back/cheque-back-model.ts";
import { renderBacksidePicture } from "../cheque-back/cheque-back-picture.ts";
import { VoucherPages } from "./voucher-pages.tsx";
import { voucherTotal, type VoucherCheque } from "./voucher-model.ts";

const shots = "../test-results/printing";
const mmToPx = (mm: number) => (mm * 96) / 25.4;

afterEach(() => cleanup());

const longCheques = (count: number, memo = "Quarterly rent and service charge"): VoucherCheque[] =>
  Array.from({ length: count }, (_, index) => ({
    id: `repeat-${index}`,
    number: index + 1,
    date: "28/02/2026",
    amount: "1,234,567.89",
    payee: "Al Noor Property Management and Maintenance LLC",
    memo,
  }));

function showVoucher(count: number, memo?: string) {
  const cheques = longCheques(count, memo);
  const total = voucherTotal(cheques, 2, "AED");
  render(
    <div style={{ background: "#e5e7eb" }}>
      <VoucherPages
        registration={{ companyLogoUrl: "" }}
        cheques={cheques}
        voucherTitle="Payment Voucher"
        companyName="Harbour Office Real Estate Brokers"
        companyAddressLines={["Office 1204, Marina Plaza", "Dubai Marina", "Dubai, United Arab Emirates"]}
        voucherNo="CN-2026-00042"
        customer="Sara"
        unit="Tower B, Unit 1207"
        contactNo="+971 50 123 4567"
        propertyRef="PR-88/B"
        memo="Annual lease"
        currencyCode="AED"
        totalAmount={total.totalAmount}
        totalAmountWords={total.totalAmountWords}
        printMode
      />
    </div>,
  );
  return Array.from(document.querySelectorAll<HTMLElement>("[data-voucher-page]"));
}

describe("voucher pages on A4", () => {
  it.each([
    [12, "the single page with totals and signatures"],
    [32, "a full continuation page with totals and signatures"],
  ])("%i long cheques: %s stays within the sheet", async (count, _) => {
    await page.viewport(1000, 1400);
    await document.fonts.ready;
    const pages = showVoucher(count);
    expect(pages).toHaveLength(count === 12 ? 1 : 2);
    for (const voucherPage of pages) {
      const { height, width } = voucherPage.getBoundingClientRect();
      expect(width).toBeCloseTo(mmToPx(210), 0);
      // Content that needed more room would have grown the page past its minimum height.
      expect(height).toBeLessThanOrEqual(mmToPx(297));
    }
    const last = pages.at(-1)!;
    const signatures = Array.from(last.querySelectorAll("div")).find((element) => element.textContent === "Received By")!;
    expect(signatures.getBoundingClientRect().bottom).toBeLessThanOrEqual(last.getBoundingClientRect().bottom - mmToPx(12) + 1);
    await page.screenshot({ path: `${shots}/voucher-${count}.png`, element: last });
  });
});

describe("voucher rows with long texts", () => {
  it("show a 98-character memo in full on every row, on as many pages as fit their sheets", async () => {
    await page.viewport(1000, 1400);
    await document.fonts.ready;
    const memo = "Annual rent for Tower B unit 1207 including chiller, service charge and parking bay P2-114 (2026).";
    expect(memo).toHaveLength(98);
    const pages = showVoucher(32, memo);
    expect(pages.length).toBeGreaterThan(2);
    const remarks = pages.flatMap((voucherPage) => Array.from(voucherPage.querySelectorAll("tbody tr"), (row) => row.children[3] as HTMLElement));
    expect(remarks).toHaveLength(32);
    for (const cell of remarks) {
      expect(cell.textContent).toBe(memo);
      expect(cell.scrollHeight).toBeLessThanOrEqual(cell.clientHeight + 1);
    }
    for (const voucherPage of pages) expect(voucherPage.getBoundingClientRect().height).toBeLessThanOrEqual(mmToPx(297));
    const last = pages.at(-1)!;
    const signatures = Array.from(last.querySelectorAll("div")).find((element) => element.textContent === "Received By")!;
    expect(signatures.getBoundingClientRect().bottom).toBeLessThanOrEqual(last.getBoundingClientRect().bottom - mmToPx(12) + 1);
  });
});

// Alpha of every pixel of a PNG data URL, with its size.
async function pictureAlpha(url: string) {
  const image = new Image();
  image.src = url;
  await image.decode();
  const canvas = document.createElement("canvas");
  canvas.width = image.width;
  canvas.height = image.height;
  const context = canvas.getContext("2d")!;
  context.drawImage(image, 0, 0);
  const data = context.getImageData(0, 0, image.width, image.height).data;
  return { width: image.width, height: image.height, alpha: (x: number, y: number) => data[(y * image.width + x) * 4 + 3] };
}

describe("the cheque back's printed picture", () => {
  it("holds the text inside the box and no frame, box or handle", async () => {
    const stageWidth = 400;
    const stageHeight = 180;
    const layout = backsideBoxLayout(initialBacksideBox, stageWidth, stageHeight, "Contract No: C-9", 18);
    const url = await renderBacksidePicture(layout, stageWidth, stageHeight, 2);
    const picture = await pictureAlpha(url!);
    expect([picture.width, picture.height]).toEqual([800, 360]);
    const inked: { x: number; y: number }[] = [];
    for (let y = 0; y < picture.height; y += 1) {
      for (let x = 0; x < picture.width; x += 1) if (picture.alpha(x, y) > 0) inked.push({ x, y });
    }
    expect(inked.length).toBeGreaterThan(200);
    // All ink lies inside the text's area: within the box less its side margins.
    const left = 2 * (layout.x + layout.sidePadding);
    const right = 2 * (layout.x + layout.width - layout.sidePadding);
    const top = 2 * layout.y;
    const bottom = 2 * (layout.y + layout.height);
    expect(inked.every(({ x, y }) => x >= left - 1 && x <= right + 1 && y >= top && y <= bottom)).toBe(true);
    // The stage's corners, where the frame and the handles would be, are bare.
    expect([picture.alpha(0, 0), picture.alpha(799, 359), picture.alpha(2 * layout.x, 2 * layout.y)]).toEqual([0, 0, 0]);
  });

  it("is not made at all without text, so the placeholder never prints", async () => {
    const layout = backsideBoxLayout(initialBacksideBox, 400, 180, "   ", 18);
    expect(layout.displayText).toBe("Your text here");
    expect(await renderBacksidePicture(layout, 400, 180, 2)).toBeNull();
  });
});
