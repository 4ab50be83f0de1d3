// A template text size with one-step "-" and "+" buttons; sizes stay within 8..36. The size
// is in points of the template image, not of paper, so it shows the points it prints at.
import { Button } from "../../app/ui/button.tsx";
import { clampFontSize } from "./placement-geometry.ts";

export function SizeStepper({
  value,
  onChange,
  decreaseLabel,
  increaseLabel,
  printedPoints,
}: {
  value: number;
  /** The size on paper, in points. */
  printedPoints: number;
  onChange: (size: number) => void;
  decreaseLabel?: string;
  increaseLabel?: string;
}) {
  return (
    <div className="flex items-center gap-2">
      <Button type="button" variant="outline" size="icon-sm" aria-label={decreaseLabel} onClick={() => onChange(clampFontSize(value - 1))}>
        -
      </Button>
      <span className="min-w-8 text-center text-sm font-medium tabular-nums" title="Template size">
        {value}
      </span>
      <Button type="button" variant="outline" size="icon-sm" aria-label={increaseLabel} onClick={() => onChange(clampFontSize(value + 1))}>
        +
      </Button>
      <span data-slot="printed-size" className="text-xs whitespace-nowrap text-muted-foreground">
        prints at {printedPoints.toFixed(1)} pt
      </span>
    </div>
  );
}
