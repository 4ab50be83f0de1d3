// The creator's second step: the printable boxes dragged and resized over the
// straightened image, the template's text size and which boxes print.
import { Button } from "../../app/ui/button.tsx";
import { Checkbox } from "../../app/ui/checkbox.tsx";
import type { TemplateField } from "../../app/common/records.ts";
import { FieldPlacementStage } from "../placement/field-placement-stage.tsx";
import { SizeStepper } from "../placement/size-stepper.tsx";
import { useLoadedImage } from "../placement/use-loaded-image.ts";
import { usePlacementStage } from "../placement/use-placement-stage.ts";
import { fieldsTooShort, tooShortNote } from "../../printing/cheque-fields.ts";
import { printedPointSize } from "../../app/cheque-maths/line-fit.ts";
import type { ProcessedImage } from "./processed-image.ts";
import { proxiedImageUrl } from "./proxied-image-url.ts";

export interface AlignTextsStepProps {
  image: ProcessedImage;
  fields: TemplateField[];
  fontSize: number;
  /** The leaf's width on paper, which sets the size the text prints at. */
  chequeWidthMm: number;
  previewValues: Readonly<Record<string, string>>;
  onFieldsChange: (fields: TemplateField[]) => void;
  onFontSizeChange: (size: number) => void;
  onContinue: () => void;
}

export function AlignTextsStep({ image, fields, fontSize, chequeWidthMm, previewValues, onFieldsChange, onFontSizeChange, onContinue }: AlignTextsStepProps) {
  const loaded = useLoadedImage(proxiedImageUrl(image.url), "anonymous");
  const stage = usePlacementStage({ width: image.width, height: image.height }, loaded);
  const sizeNote = tooShortNote(fieldsTooShort({ imageWidth: image.width, imageHeight: image.height, fontSize, fields }));
  const setVisible = (index: number, visible: boolean) => onFieldsChange(fields.map((field, at) => (at === index ? { ...field, visible } : field)));

  return (
    <div className="grid min-w-0 gap-4 xl:grid-cols-[minmax(0,1fr)_300px]">
      <div ref={stage.boxRef} data-slot="placement-stage" className="min-w-0 overflow-x-auto rounded-3xl border border-border/60 bg-white">
        <FieldPlacementStage
          width={stage.width}
          height={stage.height}
          scale={stage.scale}
          image={loaded}
          fields={fields}
          texts={previewValues}
          fontSizeOf={() => fontSize}
          minimum="creator"
          onFieldsChange={onFieldsChange}
        />
      </div>
      <aside className="flex min-w-0 flex-col gap-4">
        <section className="flex items-center justify-between gap-3 rounded-3xl border border-border/60 bg-white/80 p-3">
          <span className="text-sm font-semibold">Font size</span>
          <SizeStepper
            value={fontSize}
            printedPoints={printedPointSize(fontSize, image.width, chequeWidthMm)}
            onChange={onFontSizeChange}
            decreaseLabel="Decrease font size"
            increaseLabel="Increase font size"
          />
        </section>
        {sizeNote ? (
          <p role="status" data-slot="size-note" className="text-xs text-amber-700">
            {sizeNote}
          </p>
        ) : null}
        <ul className="grid gap-2" aria-label="Printable fields">
          {fields.map((field, index) => (
            <li key={`${index}:${field.key}`} className="flex items-center justify-between gap-3 rounded-2xl border border-border/60 bg-white/80 px-3 py-2">
              <span className="text-sm">{field.label}</span>
              <Checkbox
                checked={field.visible === true}
                aria-label={`${field.visible === true ? "Hide" : "Show"} ${field.label}`}
                onCheckedChange={(checked) => setVisible(index, checked === true)}
              />
            </li>
          ))}
        </ul>
        <Button type="button" onClick={onContinue}>
          Continue
        </Button>
      </aside>
    </div>
  );
}
