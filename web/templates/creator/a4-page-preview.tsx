// The processed cheque image at its printed size on an A4 page, with the test texts of
// the visible boxes where they will print.
import { Image as KonvaImage, Layer, Rect, Stage, Text } from "react-konva";
import { crossingLayout, fieldTextBox } from "../../printing/cheque-fields.ts";
import { chequeFontFamily } from "../../app/cheque-maths/line-fit.ts";
import type { TemplateField } from "../../app/common/records.ts";
import { useContainerWidth } from "../../app/widgets/use-container-width.ts";
import { useLoadedImage } from "../placement/use-loaded-image.ts";
import { a4HeightMm, a4WidthMm, type PrintGeometry } from "./print-geometry.ts";
import { imageChequeSize, type ProcessedImage } from "./processed-image.ts";
import { proxiedImageUrl } from "./proxied-image-url.ts";

const widestPage = 544;

export interface A4PagePreviewProps {
  image: ProcessedImage;
  printGeometry: PrintGeometry;
  fields?: TemplateField[];
  fontSize?: number;
  previewValues?: Readonly<Record<string, string>>;
  title?: string;
}

export function A4PagePreview({ image, printGeometry, fields = [], fontSize = 18, previewValues = {}, title = "A4 page preview" }: A4PagePreviewProps) {
  const [measured, boxRef] = useContainerWidth();
  const loaded = useLoadedImage(proxiedImageUrl(image.url), "anonymous");
  const perMm = Math.min(measured ?? 720, widestPage) / a4WidthMm;
  const proposed = imageChequeSize(image);
  const chequeWidth = (printGeometry.chequeWidthMm > 0 ? printGeometry.chequeWidthMm : proposed.chequeWidthMm) * perMm;
  const chequeHeight = (printGeometry.chequeHeightMm > 0 ? printGeometry.chequeHeightMm : proposed.chequeHeightMm) * perMm;
  const scale = image.width > 0 ? chequeWidth / image.width : 1;

  return (
    <div ref={boxRef} data-slot="a4-page-preview" className="grid min-w-0 gap-2">
      <h3 className="text-sm font-semibold">{title}</h3>
      <div
        data-slot="a4-page"
        className="relative overflow-hidden border border-border/70 bg-white shadow-surface-sm"
        style={{ width: a4WidthMm * perMm, height: a4HeightMm * perMm }}
      >
        {chequeWidth > 0 && chequeHeight > 0 ? (
          <Stage width={chequeWidth} height={chequeHeight} listening={false}>
            <Layer>
              {loaded ? <KonvaImage image={loaded} width={chequeWidth} height={chequeHeight} /> : <Rect width={chequeWidth} height={chequeHeight} stroke="#c6cede" />}
              {fields.map((field, index) => {
                const left = field.x * chequeWidth;
                const top = field.y * chequeHeight;
                const width = field.width * chequeWidth;
                const height = field.height * chequeHeight;
                const text = previewValues[field.key] ?? "";
                const box = fieldTextBox(fontSize, height, width, scale);
                const crossing = field.key === "crossing" && text.trim() !== "" ? crossingLayout(text, { width, height }, box, box.fontSize, scale) : null;
                const bars = crossing?.bars ?? null;
                return [
                  ...(bars
                    ? [0, bars.bottomTop].map((barTop) => (
                        <Rect key={`${index}-bar-${barTop}`} x={left + bars.left} y={top + barTop} width={bars.width} height={bars.thickness} fill="#111111" />
                      ))
                    : []),
                  <Text
                    key={`${index}-text`}
                    name={`preview-${field.key}`}
                    text={text}
                    x={left + box.x}
                    y={top + (crossing?.y ?? box.y)}
                    width={box.width}
                    fontSize={crossing?.fontSize ?? box.fontSize}
                    fontFamily={chequeFontFamily}
                    fontStyle="bold"
                    fill="#07152d"
                    wrap="none"
                  />,
                ];
              })}
            </Layer>
          </Stage>
        ) : null}
      </div>
    </div>
  );
}
