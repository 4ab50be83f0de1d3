// A "GENERAL" workspace on a running Private host, written through its own HTTP routes:
// the host computer's profile, one bank and one cheque template whose printed boxes
// sit where the tests measure them.
import { makePng } from "./image-bytes.ts";

export interface SeededWorkspace {
  bank: { id: string; name: string };
  template: Record<string, unknown> & { id: string; name: string };
}

// Boxes as fractions of the 560 × 256 image of a 175 × 80 mm cheque.
export const printedBoxes = {
  payee: { x: 0.12, y: 0.3, width: 0.55, height: 0.1 },
  amount_numbers: { x: 0.74, y: 0.3, width: 0.22, height: 0.1 },
  date: { x: 0.72, y: 0.1, width: 0.24, height: 0.1 },
} as const;

export const chequeSize = { widthMm: 175, heightMm: 80, pageWidthMm: 200, pageHeightMm: 100, offsetLeftMm: 10, offsetTopMm: 6 };

export async function seedGeneralWorkspace(baseUrl: string, deviceId: string): Promise<SeededWorkspace> {
  const call = async (method: string, path: string, body?: unknown) => {
    const answer = await fetch(new URL(path, baseUrl), {
      method,
      headers: { "X-Device-Id": deviceId, ...(body instanceof FormData ? {} : { "Content-Type": "application/json" }) },
      body: body instanceof FormData ? body : body === undefined ? undefined : JSON.stringify(body),
    });
    if (!answer.ok) throw new Error(`${method} ${path} answered ${answer.status}: ${await answer.text()}`);
    return (await answer.json()) as Record<string, any>;
  };
  await call("POST", "/api/private/activate", {
    registration: {
      deploymentMode: "private",
      appType: "GENERAL",
      deviceId,
      companyName: "Harbour Office",
      safetyPasswordRequired: false,
    },
  });
  const form = new FormData();
  form.append("file", new Blob([makePng(560, 256, [250, 248, 240], [225, 235, 245])], { type: "image/png" }), "leaf.png");
  const { upload } = await call("POST", "/api/app/uploads/image", form);
  const { bank } = await call("POST", "/api/app/banks", { name: "Harbour Bank", logoUrl: null });
  const fields = Object.entries(printedBoxes).map(([key, box]) => ({ key, label: key, visible: true, ...box }));
  fields.push(
    { key: "amount_words_line_1", label: "Amount in words", visible: true, x: 0.1, y: 0.45, width: 0.6, height: 0.1 },
    { key: "crossing", label: "Crossing", visible: true, x: 0.05, y: 0.05, width: 0.25, height: 0.08 },
  );
  const { template } = await call("POST", "/api/app/cheque-templates", {
    name: "Harbour Classic",
    bankId: bank.id,
    currency: "AED",
    decimalPlaces: 2,
    imageUrl: upload.url,
    imageKey: upload.key,
    imageWidth: 560,
    imageHeight: 256,
    chequeWidthMm: chequeSize.widthMm,
    chequeHeightMm: chequeSize.heightMm,
    pageWidthMm: chequeSize.pageWidthMm,
    pageHeightMm: chequeSize.pageHeightMm,
    offsetLeftMm: chequeSize.offsetLeftMm,
    offsetTopMm: chequeSize.offsetTopMm,
    fontSize: 12,
    fields,
    source: "user",
  });
  return { bank, template };
}
