// The dialog "Edit cheque template": moves, resizes, restyles and hides a template's
// printable boxes for this workspace. It edits a copy of the effective template and
// hands the result back; it stores nothing itself. Mount it only while open, so every
// opening starts from the template given.
import { useMemo, useState } from "react";
import { Button } from "../../app/ui/button.tsx";
import { Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle } from "../../app/ui/dialog.tsx";
import { chequeGeometry } from "../../printing/cheque-geometry.ts";
import { fieldFontSize } from "../../app/cheque-maths/field-lines.ts";
import { fieldsTooShort, tooShortNote } from "../../printing/cheque-fields.ts";
import { printedPointSize } from "../../app/cheque-maths/line-fit.ts";
import { mergeTemplateFields } from "../template-model.ts";
import { type ChequeTemplate, type TemplateField } from "../../app/common/records.ts";
import { FieldPlacementStage } from "../placement/field-placement-stage.tsx";
import { SizeStepper } from "../placement/size-stepper.tsx";
import { useLoadedImage } from "../placement/use-loaded-image.ts";
import { usePlacementStage } from "../placement/use-placement-stage.ts";
import { OverrideFieldRow } from "./override-field-row.tsx";
import { boxText, fieldRows, overrideSampleTexts } from "./override-samples.ts";

export type EditableTemplate = Pick<
  ChequeTemplate,
  "imageUrl" | "imageWidth" | "imageHeight" | "chequeWidthMm" | "fontSize" | "fields" | "currency" | "decimalPlaces"
>;

export interface TemplateOverrideEditorProps<T extends EditableTemplate> {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  // The effective template (template with its override applied).
  template: T;
  // A copy of the template with the editor's text size and boxes.
  onApply: (template: T) => void;
  onReset: () => void;
}

export function TemplateOverrideEditor<T extends EditableTemplate>({ open, onOpenChange, template, onApply, onReset }: TemplateOverrideEditorProps<T>) {
  const [fields, setFields] = useState<TemplateField[]>(() => mergeTemplateFields(template.fields));
  const [fontSize, setFontSize] = useState(template.fontSize);
  // A plain image: the stage is only looked at, never read back.
  const image = useLoadedImage(open ? template.imageUrl : null);
  const stage = usePlacementStage({ width: template.imageWidth, height: template.imageHeight }, image);
  const leafWidthMm = chequeGeometry(template).chequeWidthMm;
  const printedPoints = (size: number) => printedPointSize(size, template.imageWidth, leafWidthMm);
  const tooShort = fieldsTooShort({ imageWidth: template.imageWidth, imageHeight: template.imageHeight, fontSize, fields });
  const sizeNote = tooShortNote(tooShort);

  const samples = useMemo(
    () =>
      overrideSampleTexts({
        fields,
        fontSize,
        currency: template.currency,
        decimalPlaces: template.decimalPlaces,
        imageWidth: stage.imageSize.width,
      }),
    [fields, fontSize, template.currency, template.decimalPlaces, stage.imageSize.width],
  );
  const texts = useMemo(() => Object.fromEntries(fields.map((field) => [field.key, boxText(field, samples)])), [fields, samples]);
  const rows = useMemo(() => fieldRows(fields), [fields]);

  const changeBoxes = (keys: string[], changes: Partial<TemplateField>) =>
    setFields((current) => current.map((field) => (keys.includes(field.key) ? { ...field, ...changes } : field)));

  const apply = () => {
    onApply({ ...template, fontSize, fields });
    onOpenChange(false);
  };
  const reset = () => {
    onReset();
    onOpenChange(false);
  };

  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent className="max-h-[94vh] max-w-[min(96vw,1480px)] overflow-y-auto">
        <DialogHeader>
          <DialogTitle>Edit cheque template</DialogTitle>
          <DialogDescription>Adjust printable field placement for this cheque template.</DialogDescription>
        </DialogHeader>
        <div className="grid min-w-0 gap-4 lg:grid-cols-[minmax(0,1fr)_360px]">
          <div ref={stage.boxRef} data-slot="override-stage" className="min-w-0 overflow-x-auto rounded-3xl border border-border/60 bg-white">
            <FieldPlacementStage
              width={stage.width}
              height={stage.height}
              scale={stage.scale}
              image={image}
              fields={fields}
              texts={texts}
              fontSizeOf={(field) => fieldFontSize(field, fontSize)}
              minimum="override"
              onFieldsChange={setFields}
            />
          </div>
          <aside className="flex min-w-0 flex-col gap-4">
            <section className="flex items-center justify-between gap-3 rounded-3xl border border-border/60 bg-white/80 p-3">
              <span className="text-sm font-semibold">Default font size</span>
              <SizeStepper
                value={fontSize}
                printedPoints={printedPoints(fontSize)}
                onChange={setFontSize}
                decreaseLabel="Decrease default font size"
                increaseLabel="Increase default font size"
              />
            </section>
            {sizeNote ? (
              <p role="status" data-slot="size-note" className="text-xs text-amber-700">
                {sizeNote}
              </p>
            ) : null}
            <section className="grid gap-2">
              <h3 className="text-sm font-semibold">Printable fields</h3>
              <ul className="grid gap-2">
                {rows.map((row, index) => (
                  <OverrideFieldRow
                    key={`${index}:${row.key}`}
                    row={row}
                    fields={fields}
                    fontSize={fontSize}
                    printedPoints={printedPoints}
                    tooLarge={tooShort.some((field) => row.keys.includes(field.key))}
                    onChange={changeBoxes}
                  />
                ))}
              </ul>
            </section>
            <footer className="grid grid-cols-2 gap-2">
              <Button type="button" variant="destructive" onClick={reset}>
                Reset
              </Button>
              <Button type="button" onClick={apply}>
                Apply
              </Button>
            </footer>
          </aside>
        </div>
      </DialogContent>
    </Dialog>
  );
}
