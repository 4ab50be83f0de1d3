// One row of the override editor's side panel: the visibility, text size and case mode
// (or, for the date, the date format) of a box and its second line.
import type { CaseMode } from "../../app/cheque-maths/case-mode.ts";
import { dateFormatOptions, type DateFormat } from "../../app/common/dates.ts";
import { fieldFontSize } from "../../app/cheque-maths/field-lines.ts";
import { Label } from "../../app/ui/label.tsx";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "../../app/ui/select.tsx";
import { Switch } from "../../app/ui/switch.tsx";
import { ToggleGroup, ToggleGroupItem } from "../../app/ui/toggle-group.tsx";
import type { TemplateField } from "../../app/common/records.ts";
import { SizeStepper } from "../placement/size-stepper.tsx";
import type { FieldRow } from "./override-samples.ts";

const caseModes: readonly { value: CaseMode; shown: string; title: string }[] = [
  { value: "upper", shown: "AA", title: "Uppercase" },
  { value: "lower", shown: "aa", title: "Lowercase" },
  { value: "capitalize", shown: "Aa", title: "First letter of each word" },
];

export interface OverrideFieldRowProps {
  row: FieldRow;
  fields: TemplateField[];
  fontSize: number;
  /** The size on paper, in points, of a template size. */
  printedPoints: (size: number) => number;
  /** The row's size is too large for one of its boxes. */
  tooLarge: boolean;
  // Applies the same changes to every box of the given keys.
  onChange: (keys: string[], changes: Partial<TemplateField>) => void;
}

export function OverrideFieldRow({ row, fields, fontSize, printedPoints, tooLarge, onChange }: OverrideFieldRowProps) {
  const boxes = fields.filter((field) => row.keys.includes(field.key));
  const rowBox = boxes.find((field) => field.key === row.key);
  if (!rowBox) return null;
  const allVisible = boxes.every((field) => field.visible === true);
  const size = fieldFontSize(rowBox, fontSize);
  const switchId = (key: string) => `override-visible-${key}`;

  return (
    <li data-slot="override-field-row" className="grid gap-3 rounded-3xl border border-border/60 bg-white/80 p-3">
      <div className="flex items-center justify-between gap-3">
        <span className="text-sm font-semibold">{row.title}</span>
        {row.key !== "payee" ? (
          <Switch
            checked={allVisible}
            aria-label={`Toggle ${row.title} visibility`}
            onCheckedChange={(checked) => onChange(row.keys, { visible: checked })}
          />
        ) : null}
      </div>
      {row.key === "payee"
        ? boxes.map((box) => (
            <div key={box.key} className="flex items-center justify-between gap-3">
              <Label htmlFor={switchId(box.key)} className="font-normal">
                {box.label}
              </Label>
              <Switch
                id={switchId(box.key)}
                checked={box.visible === true}
                aria-label={`Toggle ${box.label} visibility`}
                onCheckedChange={(checked) => onChange([box.key], { visible: checked })}
              />
            </div>
          ))
        : null}
      <div className="flex flex-wrap items-center justify-between gap-2">
        <SizeStepper
          value={size}
          printedPoints={printedPoints(size)}
          onChange={(next) => onChange(row.keys, { fontSize: next })}
          decreaseLabel={`Decrease ${row.title} font size`}
          increaseLabel={`Increase ${row.title} font size`}
        />
        {tooLarge ? (
          <span role="status" className="text-xs text-amber-700">
            Too large for its box
          </span>
        ) : null}
        {row.key === "date" ? (
          <Select value={rowBox.dateFormat ?? "dd/mm/yyyy"} onValueChange={(value) => onChange([row.key], { dateFormat: value as DateFormat })}>
            <SelectTrigger aria-label="Date format" className="w-40">
              <SelectValue placeholder="Date format" />
            </SelectTrigger>
            <SelectContent>
              {dateFormatOptions.map((option) => (
                <SelectItem key={option.value} value={option.value}>
                  {option.label}
                </SelectItem>
              ))}
            </SelectContent>
          </Select>
        ) : (
          <ToggleGroup
            type="single"
            variant="outline"
            size="sm"
            value={rowBox.caseMode ?? ""}
            // Pressing the active mode again reports "", which keeps the mode: once set it can
            // be changed but not removed.
            onValueChange={(value) => {
              if (value) onChange(row.keys, { caseMode: value as CaseMode });
            }}
          >
            {caseModes.map((mode) => (
              <ToggleGroupItem key={mode.value} value={mode.value} title={mode.title} aria-label={mode.title}>
                {mode.shown}
              </ToggleGroupItem>
            ))}
          </ToggleGroup>
        )}
      </div>
    </li>
  );
}
