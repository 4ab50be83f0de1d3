// Banks, cheque templates, their printable boxes and per-workspace overrides, and the
// merges that turn stored box lists into the lists that editors and printing use.
import { templateFieldKeys, type ChequeTemplate, type TemplateField, type TemplateOverride } from "../app/common/records.ts";

type DefaultBox = Pick<TemplateField, "key" | "label" | "x" | "y" | "width" | "height" | "visible">;

// Each box holds a line of the creator's default size (18) with its descenders on a leaf
// image 560 pixels wide and about 240 high: text starts 6 pixels into its box and its ink
// ends some 1.2 of its size further down. The crossing's box also holds its two bars
// clear of the text. The boxes are stacked so that none overlaps another.
const defaultBoxes: readonly DefaultBox[] = [
  { key: "payee", label: "Payee Line 1", x: 0.18, y: 0.25, width: 0.55, height: 0.15, visible: true },
  { key: "payee_line_2", label: "Payee Line 2", x: 0.1, y: 0.4, width: 0.63, height: 0.15, visible: false },
  { key: "amount_words_line_1", label: "Amount in words line 1", x: 0.1, y: 0.4, width: 0.72, height: 0.15, visible: true },
  { key: "amount_words_line_2", label: "Amount in words line 2", x: 0.1, y: 0.55, width: 0.72, height: 0.15, visible: true },
  { key: "amount_numbers", label: "Amount (numbers)", x: 0.78, y: 0.25, width: 0.18, height: 0.15, visible: true },
  { key: "date", label: "Date", x: 0.72, y: 0.08, width: 0.24, height: 0.15, visible: true },
  { key: "crossing", label: "Crossing", x: 0.08, y: 0.04, width: 0.28, height: 0.17, visible: true },
  { key: "memo", label: "Memo", x: 0.1, y: 0.72, width: 0.35, height: 0.15, visible: true },
];

const defaultKeys = new Set<string>(templateFieldKeys);

export function defaultTemplateFields(): TemplateField[] {
  return defaultBoxes.map((box) => ({ ...box }));
}

// Stored lists come from records that any client may have written: anything that is
// not a list counts as no list, and entries that are not objects are no boxes.
function storedBoxes(list: unknown): TemplateField[] {
  if (!Array.isArray(list)) return [];
  return list.filter((box): box is TemplateField => typeof box === "object" && box !== null && !Array.isArray(box));
}

// The last box of each key wins.
function byKey(boxes: TemplateField[]): Map<string, TemplateField> {
  return new Map(boxes.map((box) => [box.key, box]));
}

// The eight boxes in their default order, each carrying what was stored for it (its
// label excepted), then every box of another key as stored.
export function mergeTemplateFields(stored: TemplateField[] | null | undefined): TemplateField[] {
  const boxes = storedBoxes(stored);
  if (boxes.length === 0) return defaultTemplateFields();
  const storedByKey = byKey(boxes);
  const merged = defaultTemplateFields().map((box) => {
    const saved = storedByKey.get(box.key);
    return saved ? { ...box, ...saved, label: box.label } : { ...box, visible: false };
  });
  return [...merged, ...boxes.filter((box) => !defaultKeys.has(box.key))];
}

// The template's boxes in its order, each replaced whole by the override's box of the
// same key, then the override's boxes for keys the template lacks.
export function mergeOverrideFields(
  templateFields: TemplateField[] | null | undefined,
  overrideFields: TemplateField[] | null | undefined,
): TemplateField[] {
  const own = storedBoxes(templateFields);
  const replacements = storedBoxes(overrideFields);
  const replacementByKey = byKey(replacements);
  const ownKeys = new Set(own.map((box) => box.key));
  return [
    ...own.map((box) => replacementByKey.get(box.key) ?? box),
    ...replacements.filter((box) => !ownKeys.has(box.key)),
  ];
}

const isTextSize = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value) && value > 0;

// The template as this workspace prints it. An override record without a usable text
// size keeps the template's, so its boxes never print at no size at all.
export function applyTemplateOverride<T extends ChequeTemplate>(template: T, override: TemplateOverride | null | undefined): T {
  if (!override) return template;
  return {
    ...template,
    fontSize: isTextSize(override.fontSize) ? override.fontSize : template.fontSize,
    fields: mergeOverrideFields(template.fields, override.fields),
  };
}
