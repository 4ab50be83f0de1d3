// A text size in points with one-point "-" and "+" buttons; sizes stay within 8..36.
import { Button } from "../../app/ui/button.tsx";
import { clampFontSize } from "./placement-geometry.ts";

export function SizeStepper({
  value,
  onChange,
  decreaseLabel,
  increaseLabel,
}: {
  value: number;
  onChange: (size: number) => void;
  decreaseLabel?: string;
  increaseLabel?: string;
}) {
  return (
    <div className="flex items-center gap-2">
      <Button type="button" variant="outline" size="icon-sm" aria-label={decreaseLabel} onClick={() => onChange(clampFontSize(value - 1))}>
        -
      </Button>
      <span className="min-w-14 text-center text-sm font-medium tabular-nums">{value} pt</span>
      <Button type="button" variant="outline" size="icon-sm" aria-label={increaseLabel} onClick={() => onChange(clampFontSize(value + 1))}>
        +
      </Button>
    </div>
  );
}
