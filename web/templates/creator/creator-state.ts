// The template creator's state and the rules that move it: a new straightened image,
// the test texts, and the body a save sends.
import { payeeLines } from "../../app/cheque-maths/field-lines.ts";
import { parseAmount } from "../../app/cheque-maths/money.ts";
import { splitTwoLines } from "../../app/cheque-maths/line-fit.ts";
import { amountInWords, currencyByCode } from "../../app/cheque-maths/words.ts";
import { defaultTemplateFields, mergeTemplateFields } from "../template-model.ts";
import { type Bank, type ChequeTemplate, type TemplateField } from "../../app/common/records.ts";
import { centredOffsets, chequeSizeFromImage, a4HeightMm, a4WidthMm, type PrintGeometry } from "./print-geometry.ts";
import { imageChequeSize, isObjectUrl, type ProcessedImage } from "./processed-image.ts";

export type CreatorMode = "create" | "edit";

export interface SourceImage {
  url: string;
  file: File | null;
  width: number | null;
  height: number | null;
  dpiX: number | null;
  dpiY: number | null;
}

export interface CreatorState {
  name: string;
  bankId: string;
  currency: string;
  decimalPlaces: number;
  processed: ProcessedImage | null;
  imageKey: string | null;
  source: SourceImage | null;
  sourceKey: string | null;
  step1Complete: boolean;
  step2Complete: boolean;
  fields: TemplateField[];
  fontSize: number;
  geometry: PrintGeometry;
  // The printed size the last straightened image proposed; a typed size stays until it changes.
  proposal: PrintGeometry | null;
  previewValues: Record<string, string>;
}

export const samplePreviewValues: Readonly<Record<string, string>> = {
  payee: "Payee Name",
  amount_numbers: "555,555.55",
  date: "24/04/2026",
  crossing: "A/C Payee",
  memo: "Invoice 1024",
};

const orNull = (value: number | null | undefined) => (typeof value === "number" && Number.isFinite(value) ? value : null);

export function initialCreatorState(mode: CreatorMode, bankId: string, template?: ChequeTemplate | null): CreatorState {
  const common = { previewValues: { ...samplePreviewValues }, proposal: null };
  if (mode !== "edit" || !template) {
    return {
      ...common,
      name: "",
      bankId,
      currency: "AED",
      decimalPlaces: 2,
      processed: null,
      imageKey: null,
      source: null,
      sourceKey: null,
      step1Complete: false,
      step2Complete: false,
      fields: defaultTemplateFields(),
      fontSize: 18,
      geometry: chequeSizeFromImage(560, 238, null, null),
    };
  }
  const originalUrl = template.originalImageUrl || template.imageUrl;
  const originalWidth = orNull(template.originalImageWidth) ?? template.imageWidth;
  const originalHeight = orNull(template.originalImageHeight) ?? template.imageHeight;
  const dpiX = orNull(template.originalImageDpiX);
  const dpiY = orNull(template.originalImageDpiY);
  return {
    ...common,
    name: template.name,
    bankId: template.bankId,
    currency: template.currency,
    decimalPlaces: template.decimalPlaces,
    processed: {
      url: template.imageUrl,
      width: template.imageWidth,
      height: template.imageHeight,
      originalUrl,
      originalWidth,
      originalHeight,
      originalDpiX: dpiX,
      originalDpiY: dpiY,
    },
    // The stored images keep their keys until they are replaced.
    imageKey: template.imageKey ?? null,
    source: { url: originalUrl, file: null, width: originalWidth, height: originalHeight, dpiX, dpiY },
    sourceKey: (template.originalImageUrl ? template.originalImageKey : template.imageKey) ?? null,
    step1Complete: true,
    step2Complete: true,
    fields: mergeTemplateFields(template.fields),
    fontSize: template.fontSize,
    geometry: { chequeWidthMm: template.chequeWidthMm ?? 0, chequeHeightMm: template.chequeHeightMm ?? 0 },
  };
}

const processedKeys = ["url", "width", "height", "dpiX", "dpiY", "originalUrl", "originalWidth", "originalHeight", "originalDpiX", "originalDpiY"] as const;
const sameProcessed = (a: ProcessedImage | null, b: ProcessedImage) => a !== null && processedKeys.every((key) => (a[key] ?? null) === (b[key] ?? null));
const sameGeometry = (a: PrintGeometry | null, b: PrintGeometry) => a !== null && a.chequeWidthMm === b.chequeWidthMm && a.chequeHeightMm === b.chequeHeightMm;
const sameSource = (a: SourceImage | null, b: SourceImage) =>
  a !== null && a.url === b.url && a.file === b.file && a.width === b.width && a.height === b.height && a.dpiX === b.dpiX && a.dpiY === b.dpiY;

function sourceOf(preview: ProcessedImage): SourceImage | null {
  const { originalUrl } = preview;
  if (originalUrl && !isObjectUrl(originalUrl)) {
    return {
      url: originalUrl,
      file: null,
      width: preview.originalWidth ?? preview.width,
      height: preview.originalHeight ?? preview.height,
      dpiX: preview.originalDpiX ?? null,
      dpiY: preview.originalDpiY ?? null,
    };
  }
  if (originalUrl && preview.originalWidth && preview.originalHeight) {
    return {
      url: originalUrl,
      file: preview.originalFile ?? null,
      width: preview.originalWidth,
      height: preview.originalHeight,
      dpiX: preview.originalDpiX ?? null,
      dpiY: preview.originalDpiY ?? null,
    };
  }
  return null;
}

/** The state after the layout step published a straightened image. */
export function takePreview(state: CreatorState, preview: ProcessedImage, mode: CreatorMode): CreatorState {
  // Editing keeps the stored straightened image until the user changes the layout.
  if (mode === "edit" && !preview.layoutChanged && state.processed && !isObjectUrl(state.processed.url)) return state;
  const processed = sameProcessed(state.processed, preview) ? state.processed! : preview;
  const proposal = imageChequeSize(preview);
  const mayPropose = mode === "create" || !state.step1Complete;
  const geometry = mayPropose && !sameGeometry(state.proposal, proposal) && !sameGeometry(state.geometry, proposal) ? proposal : state.geometry;
  const nextSource = sourceOf(preview);
  const source = nextSource && sameSource(state.source, nextSource) ? state.source : nextSource;
  // A stored source image that stays keeps its key.
  const sourceKey = source && state.source && source.url === state.source.url && !source.file ? state.sourceKey : null;
  return { ...state, processed, imageKey: processed === state.processed ? state.imageKey : null, geometry, proposal, source, sourceKey };
}

/** The image width the test texts are fitted to. */
export function previewImageWidth(state: Pick<CreatorState, "processed">, template?: Pick<ChequeTemplate, "imageWidth"> | null): number {
  const width = state.processed?.width || template?.imageWidth;
  return typeof width === "number" && width > 0 ? width : 560;
}

/** The test values with the payee and the amount in words laid over their two lines. */
export function resolvePreviewValues(
  values: Readonly<Record<string, string>>,
  fields: TemplateField[],
  fontSize: number,
  currency: string,
  decimalPlaces: number,
  imageWidth: number,
): Record<string, string> {
  const resolved: Record<string, string> = { ...values };
  const payee = payeeLines(values.payee ?? "", fields, imageWidth, fontSize);
  resolved.payee = payee.line1;
  resolved.payee_line_2 = payee.line2;
  const amount = parseAmount(values.amount_numbers ?? "", decimalPlaces);
  if (amount) {
    const visible = fields.filter((field) => field.visible === true);
    const line1 = visible.find((field) => field.key === "amount_words_line_1");
    const line2 = visible.find((field) => field.key === "amount_words_line_2");
    const text = amountInWords(amount, currencyByCode(currency));
    const words = line1 ? splitTwoLines(text, line1.width * imageWidth, line2 ? line2.width * imageWidth : 0, fontSize, fontSize) : { line1: text, line2: "" };
    resolved.amount_words_line_1 = words.line1;
    resolved.amount_words_line_2 = words.line2;
  }
  return resolved;
}

export interface BankChoice {
  id: string;
  name: string;
  logoUrl: string | null;
}

/** Every listed bank, and the chosen bank id when the list lacks it. */
export function bankChoices(banks: Bank[], bankId: string): BankChoice[] {
  const choices = banks.map((bank) => ({ id: bank.id, name: bank.name ?? "", logoUrl: bank.logoUrl ?? null }));
  if (bankId && !choices.some((choice) => choice.id === bankId)) choices.push({ id: bankId, name: bankId, logoUrl: null });
  return choices;
}

export interface Uploaded {
  url: string;
  key: string;
}

/** The save body, in the order the host's records keep. */
export function templateSaveBody(state: CreatorState, choices: BankChoice[], image: Uploaded | null, sourceImage: Uploaded | null) {
  const processed = state.processed!;
  const offsets = centredOffsets(state.geometry);
  return {
    name: state.name,
    bankId: state.bankId,
    bankLabel: choices.find((choice) => choice.id === state.bankId)?.name ?? null,
    currency: state.currency,
    decimalPlaces: state.decimalPlaces,
    imageUrl: image?.url ?? processed.url,
    imageWidth: processed.width,
    imageHeight: processed.height,
    chequeWidthMm: state.geometry.chequeWidthMm,
    chequeHeightMm: state.geometry.chequeHeightMm,
    pageWidthMm: a4WidthMm,
    pageHeightMm: a4HeightMm,
    offsetLeftMm: offsets.left,
    offsetTopMm: offsets.top,
    fontSize: state.fontSize,
    fields: state.fields,
    imageKey: image?.key ?? state.imageKey,
    originalImageUrl: sourceImage?.url ?? state.source?.url ?? null,
    originalImageKey: sourceImage?.key ?? state.sourceKey,
    originalImageWidth: state.source?.width ?? null,
    originalImageHeight: state.source?.height ?? null,
    originalImageDpiX: state.source?.dpiX ?? null,
    originalImageDpiY: state.source?.dpiY ?? null,
  };
}
