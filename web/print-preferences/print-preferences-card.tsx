// The settings card on which a computer's print alignment is chosen and checked on a
// small page preview before anything is printed.
import { useState, type CSSProperties } from "react";
import { Printer, Save } from "lucide-react";
import { elevatedCardClass } from "../app/ui/card-surface.ts";
import { Button } from "../app/ui/button.tsx";
import { Checkbox } from "../app/ui/checkbox.tsx";
import { cn } from "../app/ui/cn.ts";
import { Label } from "../app/ui/label.tsx";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "../app/ui/select.tsx";
import {
  alignmentOptions,
  getPrintPreferences,
  orientationOptions,
  savePrintPreferences,
  type PrintPreferences,
} from "./print-preferences.ts";

const horizontalShift = { left: 0, center: 50, right: 100 } as const;

function samePreferences(a: PrintPreferences, b: PrintPreferences): boolean {
  return (
    a.orientation === b.orientation &&
    a.alignment === b.alignment &&
    a.flipHorizontal === b.flipHorizontal &&
    a.flipVertical === b.flipVertical
  );
}

// An A4 sheet with the cheque box placed, turned and mirrored as it will print.
export function AlignmentPreview({ preferences }: { preferences: PrintPreferences }) {
  const [vertical, horizontal] = preferences.alignment.split("-") as ["top" | "bottom", keyof typeof horizontalShift];
  const x = horizontalShift[horizontal];
  const y = vertical === "top" ? 0 : 100;
  const portrait = preferences.orientation === "portrait";
  const mirror = `scale(${preferences.flipHorizontal ? -1 : 1}, ${preferences.flipVertical ? -1 : 1})`;
  const box: CSSProperties = {
    left: `${x}%`,
    top: `${y}%`,
    width: portrait ? "6rem" : "12rem",
    aspectRatio: portrait ? "1 / 2" : "2 / 1",
    transform: `translate(-${x}%, -${y}%)`,
  };
  // Upright, the face is drawn lying down at twice the box's width and turned into it,
  // then mirrored on the page as the print is (the right-most transform acts first).
  const face: CSSProperties = portrait
    ? { left: "50%", top: "50%", width: "200%", height: "50%", transform: `translate(-50%, -50%) ${mirror} rotate(90deg)` }
    : { inset: 0, transform: mirror };
  return (
    <div
      data-slot="print-preview-sheet"
      aria-hidden
      className="shadow-surface-sm relative mx-auto aspect-[210/297] w-full max-w-52 overflow-hidden rounded-sm border border-border bg-white"
    >
      <div data-slot="print-preview-box" className="absolute" style={box}>
        <div
          className="absolute flex items-center justify-center rounded-lg border border-theme-300 bg-theme-100 text-xs font-semibold tracking-[0.2em] text-theme-800 uppercase"
          style={face}
        >
          Cheque
        </div>
      </div>
    </div>
  );
}

export function PrintPreferencesCard() {
  const [saved, setSaved] = useState<PrintPreferences>(getPrintPreferences);
  const [edited, setEdited] = useState<PrintPreferences>(saved);
  const [showSavedNote, setShowSavedNote] = useState(false);
  const dirty = !samePreferences(edited, saved);
  const edit = (change: Partial<PrintPreferences>) => setEdited((current) => ({ ...current, ...change }));

  const reset = () => {
    setEdited(saved);
    setShowSavedNote(false);
  };
  const save = () => {
    const stored = savePrintPreferences({
      orientation: edited.orientation,
      alignment: edited.alignment,
      flipHorizontal: edited.flipHorizontal,
      flipVertical: edited.flipVertical,
    });
    setSaved(stored);
    setEdited(stored);
    setShowSavedNote(true);
  };

  return (
    <section data-slot="print-preferences-card" className={cn(elevatedCardClass, "flex flex-col gap-5 p-5 md:p-6")}>
      <h2 className="flex items-center gap-2 text-base font-semibold tracking-[-0.03em]">
        <Printer aria-hidden className="size-4" />
        Print Alignment
      </h2>
      <div className="grid gap-6 md:grid-cols-[minmax(0,1fr)_13rem] md:items-start">
        <div className="grid grid-cols-2 gap-5">
          <ChoiceField
            id="print-orientation"
            label="Orientation"
            placeholder="Select orientation"
            value={edited.orientation}
            options={orientationOptions}
            onChange={(orientation) => edit({ orientation })}
          />
          <ChoiceField
            id="print-alignment"
            label="Position"
            placeholder="Select alignment"
            value={edited.alignment}
            options={alignmentOptions}
            onChange={(alignment) => edit({ alignment })}
          />
          <FlipField
            id="print-flip-horizontal"
            title="Horizontal flip"
            label="Flip horizontally"
            checked={edited.flipHorizontal}
            onChange={(flipHorizontal) => edit({ flipHorizontal })}
          />
          <FlipField
            id="print-flip-vertical"
            title="Vertical flip"
            label="Flip vertically"
            checked={edited.flipVertical}
            onChange={(flipVertical) => edit({ flipVertical })}
          />
        </div>
        <AlignmentPreview preferences={edited} />
      </div>
      <div className="flex flex-wrap items-center justify-end gap-3">
        {showSavedNote && !dirty ? (
          <span role="status" className="text-sm text-muted-foreground">
            Print alignment settings saved
          </span>
        ) : null}
        <Button type="button" variant="outline" disabled={!dirty} onClick={reset}>
          Reset
        </Button>
        <Button type="button" disabled={!dirty} onClick={save}>
          <Save aria-hidden />
          Save print settings
        </Button>
      </div>
    </section>
  );
}

function ChoiceField<Value extends string>({
  id,
  label,
  placeholder,
  value,
  options,
  onChange,
}: {
  id: string;
  label: string;
  placeholder: string;
  value: Value;
  options: readonly { value: Value; label: string }[];
  onChange: (value: Value) => void;
}) {
  return (
    <div className="flex flex-col gap-2">
      <Label htmlFor={id}>{label}</Label>
      <Select value={value} onValueChange={(chosen) => onChange(chosen as Value)}>
        <SelectTrigger id={id}>
          <SelectValue placeholder={placeholder} />
        </SelectTrigger>
        <SelectContent>
          {options.map((option) => (
            <SelectItem key={option.value} value={option.value}>
              {option.label}
            </SelectItem>
          ))}
        </SelectContent>
      </Select>
    </div>
  );
}

function FlipField({
  id,
  title,
  label,
  checked,
  onChange,
}: {
  id: string;
  title: string;
  label: string;
  checked: boolean;
  onChange: (checked: boolean) => void;
}) {
  return (
    <div role="group" aria-labelledby={`${id}-title`} className="flex flex-col gap-2">
      <span id={`${id}-title`} className="text-sm leading-none font-medium">
        {title}
      </span>
      <div className="flex h-9 items-center gap-2">
        <Checkbox id={id} checked={checked} onCheckedChange={(value) => onChange(value === true)} />
        <Label htmlFor={id} className="font-normal">
          {label}
        </Label>
      </div>
    </div>
  );
}
