// Catalog and older template records may lack a text size or an image size; drawn as
// they are, every text would be sized NaN and every raster would be empty. These
// stand-ins are what the template creator itself starts from.
import type { ChequeTemplate, TemplateField } from "../app/common/records.ts";
import { millimetresPerInch } from "./cheque-geometry.ts";
import { cssPixelsPerInch } from "../app/cheque-maths/line-fit.ts";

export const defaultFontSize = 18;
export const defaultImageWidth = 560;
export const defaultImageHeight = 238;

const isSize = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value) && value > 0;
const mmToPx = (mm: number) => (mm / millimetresPerInch) * cssPixelsPerInch;

const isBox = (field: unknown): field is TemplateField => typeof field === "object" && field !== null && !Array.isArray(field);

function fieldsOf(fields: unknown): TemplateField[] {
  if (!Array.isArray(fields)) return [];
  return fields.every(isBox) ? fields : fields.filter(isBox);
}

/**
 * The template as drawing and printing need it: a usable text size, an image size (from
 * the printed cheque size at 96 pixels per inch when only that is known) and a box list.
 * A whole template comes back unchanged, the same object.
 */
export function drawableTemplate<T extends ChequeTemplate>(template: T): T {
  const fields = fieldsOf(template.fields);
  if (isSize(template.fontSize) && isSize(template.imageWidth) && isSize(template.imageHeight) && fields === template.fields) {
    return template;
  }
  const imageWidth = isSize(template.imageWidth)
    ? template.imageWidth
    : isSize(template.chequeWidthMm)
      ? mmToPx(template.chequeWidthMm)
      : defaultImageWidth;
  const imageHeight = isSize(template.imageHeight)
    ? template.imageHeight
    : isSize(template.chequeHeightMm)
      ? mmToPx(template.chequeHeightMm)
      : (imageWidth * defaultImageHeight) / defaultImageWidth;
  return {
    ...template,
    fontSize: isSize(template.fontSize) ? template.fontSize : defaultFontSize,
    imageWidth,
    imageHeight,
    fields,
  };
}
