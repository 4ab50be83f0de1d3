// The cheque drawn on its template under an expanded table row, as wide as the table's
// scroll area allows and never taller than 400 pixels. The row spans the whole table, which
// may be wider than its scroll area: the preview keeps to the part on screen.
import { useContainerWidth } from "../app/widgets/use-container-width.ts";
import { ChequePreview } from "../printing/cheque-face.tsx";
import type { ChequeTexts, DrawingTemplate, FieldVisibility } from "../printing/cheque-fields.ts";
import { chequeGeometry } from "../printing/cheque-geometry.ts";

export const previewHeightPx = 400;
const initialWidthPx = 720;
const minWidthPx = 320;
const containerInsetPx = 32;

/** Height over width of the printed cheque (of the image when no printed size is known). */
export function previewRatio(template: DrawingTemplate): number {
  const geometry = chequeGeometry(template);
  return geometry.chequeWidthMm > 0
    ? geometry.chequeHeightMm / geometry.chequeWidthMm
    : template.imageHeight / template.imageWidth;
}

export function previewWidth(containerWidth: number, ratio: number): number {
  return Math.min(Math.max(containerWidth - containerInsetPx, minWidthPx), previewHeightPx / ratio);
}

export const tableScrollContainerSelector = '[data-cheque-job-table-scroll-container="true"]';

export function ChequePreviewCell({
  template,
  cheque,
  printableFieldVisibility,
}: {
  template: DrawingTemplate;
  cheque: ChequeTexts;
  printableFieldVisibility?: FieldVisibility | null;
}) {
  const ratio = previewRatio(template);
  // The scroll area's whole inner width, known before the first paint so the preview never
  // shows at a passing size.
  const [areaWidth, cellRef] = useContainerWidth({ closest: tableScrollContainerSelector, box: "padding" });
  const width = areaWidth === null ? Math.min(initialWidthPx, previewHeightPx / ratio) : previewWidth(areaWidth, ratio);

  return (
    <div
      ref={cellRef}
      data-slot="cheque-preview-cell"
      className="sticky left-0 flex items-center justify-center overflow-hidden py-2"
      style={{ height: previewHeightPx + 16, width: areaWidth ?? undefined }}
    >
      <ChequePreview
        template={template}
        cheque={cheque}
        previewWidth={width}
        showChequeImage
        printableFieldVisibility={printableFieldVisibility}
        stageClassName="bg-white"
      />
    </div>
  );
}
