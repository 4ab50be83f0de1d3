// A cheque drawn as page elements over (or without) its template image: the on-screen
// preview and the fallback of a print page whose raster failed.
import { cn } from "../app/ui/cn.ts";
import { chequeGeometry } from "./cheque-geometry.ts";
import {
  chequeFieldDrawings,
  chequeTextColour,
  crossingBarColour,
  type ChequeTexts,
  type DrawingTemplate,
  type FieldDrawing,
  type FieldVisibility,
} from "./cheque-fields.ts";
import { chequeFontFamily, chequeFontWeight } from "../app/cheque-maths/line-fit.ts";

export interface ChequeFaceProps {
  template: DrawingTemplate;
  cheque: ChequeTexts;
  showChequeImage?: boolean;
  chequeImageUrl?: string | null;
  printableFieldVisibility?: FieldVisibility | null;
}

function FieldBox({ drawing }: { drawing: FieldDrawing }) {
  const { bars, box } = drawing;
  return (
    <div
      data-field-key={drawing.key}
      style={{
        position: "absolute",
        left: drawing.left,
        top: drawing.top,
        width: drawing.width,
        height: drawing.height,
        overflow: "hidden",
      }}
    >
      {bars &&
        [0, bars.bottomTop].map((top) => (
          <div
            key={top}
            data-crossing-bar=""
            style={{
              position: "absolute",
              left: bars.left,
              top,
              width: bars.width,
              height: bars.thickness,
              background: crossingBarColour,
            }}
          />
        ))}
      <span
        data-field-text=""
        style={{
          position: "absolute",
          left: box.x,
          top: box.y,
          width: box.width,
          fontSize: drawing.drawingFontSize,
          fontFamily: `"${chequeFontFamily}"`,
          fontWeight: chequeFontWeight,
          lineHeight: 1,
          whiteSpace: "pre",
          color: chequeTextColour,
        }}
      >
        {drawing.text}
      </span>
    </div>
  );
}

/** The cheque at the template image's own pixel size. */
export function ChequeFace({
  template,
  cheque,
  showChequeImage = true,
  chequeImageUrl,
  printableFieldVisibility,
}: ChequeFaceProps) {
  const drawings = chequeFieldDrawings(template, cheque, printableFieldVisibility);
  return (
    <div
      className="cheque-face"
      style={{ position: "relative", width: template.imageWidth, height: template.imageHeight }}
    >
      {showChequeImage && (
        <img
          src={chequeImageUrl || template.imageUrl}
          alt={template.name}
          draggable={false}
          style={{ position: "absolute", inset: 0, width: "100%", height: "100%", display: "block" }}
        />
      )}
      {drawings.map((drawing, index) => (
        <FieldBox key={`${drawing.key}-${index}`} drawing={drawing} />
      ))}
    </div>
  );
}

export interface ChequePreviewProps extends ChequeFaceProps {
  previewWidth?: number;
  className?: string;
  stageClassName?: string;
}

/** The face scaled to a width, stretched to the cheque's proportions in millimetres. */
export function ChequePreview({
  template,
  cheque,
  previewWidth = template.imageWidth,
  showChequeImage = true,
  chequeImageUrl,
  className,
  stageClassName,
  printableFieldVisibility,
}: ChequePreviewProps) {
  const geometry = chequeGeometry(template);
  const previewHeight =
    geometry.chequeWidthMm === 0
      ? (template.imageHeight / template.imageWidth) * previewWidth
      : (geometry.chequeHeightMm / geometry.chequeWidthMm) * previewWidth;
  return (
    <div className={className}>
      <div
        className={cn("relative overflow-hidden bg-white ring-1 ring-border", stageClassName)}
        style={{ width: previewWidth, height: previewHeight }}
        data-cheque-preview-stage=""
      >
        <div
          style={{
            position: "absolute",
            left: 0,
            top: 0,
            transformOrigin: "top left",
            transform: `scale(${previewWidth / template.imageWidth}, ${previewHeight / template.imageHeight})`,
          }}
        >
          <ChequeFace
            template={template}
            cheque={cheque}
            showChequeImage={showChequeImage}
            chequeImageUrl={chequeImageUrl}
            printableFieldVisibility={printableFieldVisibility}
          />
        </div>
      </div>
    </div>
  );
}
