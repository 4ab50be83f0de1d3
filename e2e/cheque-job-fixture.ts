// A bank and a cheque template for the cheque-job suites, set up on a real Private host as
// its catalog, and where the template puts each printed text on the paper.
export const jobBank = { id: "e2e-bank", name: "Harbour Bank", source: "catalog", isUserBank: false, templateCount: 1 };

const box = (key: string, x: number, y: number, width: number, height: number, visible = true) => ({
  key,
  label: key,
  x,
  y,
  width,
  height,
  visible,
});

// A cheque-sized sheet, the leaf 10 mm in and 15 mm down; only payee, figures and date are
// printed, far apart, so each text can be found on the paper by itself.
export const jobTemplate = {
  id: "e2e-template",
  name: "Harbour Standard",
  bankId: jobBank.id,
  bankLabel: jobBank.name,
  currency: "AED",
  decimalPlaces: 2,
  imageUrl: `data:image/svg+xml,${encodeURIComponent(
    '<svg xmlns="http://www.w3.org/2000/svg" width="600" height="270"><rect width="600" height="270" fill="#e8f0fb"/></svg>',
  )}`,
  imageWidth: 600,
  imageHeight: 270,
  chequeWidthMm: 180,
  chequeHeightMm: 81,
  pageWidthMm: 200,
  pageHeightMm: 110,
  offsetLeftMm: 10,
  offsetTopMm: 15,
  fontSize: 12,
  source: "catalog",
  sortOrder: 1,
  fields: [
    box("payee", 0.1, 0.3, 0.5, 0.12),
    box("payee_line_2", 0.1, 0.42, 0.5, 0.1, false),
    box("amount_words_line_1", 0.1, 0.5, 0.6, 0.1, false),
    box("amount_words_line_2", 0.1, 0.6, 0.6, 0.1, false),
    box("amount_numbers", 0.7, 0.55, 0.27, 0.12),
    box("date", 0.7, 0.08, 0.27, 0.12),
    box("crossing", 0.05, 0.05, 0.3, 0.1, false),
    box("memo", 0.1, 0.8, 0.4, 0.1, false),
  ],
};

export type PrintedKey = "payee" | "amount_numbers" | "date";

/**
 * Where a field's text begins on the paper, in millimetres from the sheet's top-left
 * corner: the field's left plus the 10-pixel text margin, and the text line's top (the
 * text is centred in its field for its full size, one pixel higher, at least 6 pixels
 * down), for the template's own placement.
 */
export function textOrigin(key: PrintedKey): { leftMm: number; topMm: number; fontPx: number } {
  const field = jobTemplate.fields.find((candidate) => candidate.key === key)!;
  const fontPx = (jobTemplate.fontSize * 96) / 72;
  const fieldHeightPx = field.height * jobTemplate.imageHeight;
  const leftPx = field.x * jobTemplate.imageWidth + 10;
  const topPx = field.y * jobTemplate.imageHeight + Math.max((fieldHeightPx - fontPx) / 2 - 1, 6);
  const mmPerPxX = jobTemplate.chequeWidthMm / jobTemplate.imageWidth;
  const mmPerPxY = jobTemplate.chequeHeightMm / jobTemplate.imageHeight;
  return {
    leftMm: jobTemplate.offsetLeftMm + leftPx * mmPerPxX,
    topMm: jobTemplate.offsetTopMm + topPx * mmPerPxY,
    fontPx,
  };
}

/** The office's workspace as the host computer sets it up, with the bank and template as its catalog. */
export function hostSetup(deviceId: string) {
  return {
    registration: {
      deploymentMode: "private",
      appType: "REAL_ESTATE",
      deviceId,
      deviceName: "Office PC",
      companyName: "Harbour Lettings",
      safetyPasswordRequired: false,
    },
    banks: [jobBank],
    templates: [jobTemplate],
  };
}

/** "DD/MM/YYYY" of the day `months` after `start`, the day kept where the month has it. */
export function monthsAfter(start: Date, months: number): string {
  const target = new Date(start.getFullYear(), start.getMonth() + months, 1);
  const lastDay = new Date(target.getFullYear(), target.getMonth() + 1, 0).getDate();
  target.setDate(Math.min(start.getDate(), lastDay));
  const two = (n: number) => String(n).padStart(2, "0");
  return `${two(target.getDate())}/${two(target.getMonth() + 1)}/${target.getFullYear()}`;
}
