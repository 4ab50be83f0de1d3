import { CalendarDays } from "lucide-react";
import { Button } from "../ui/button.tsx";
import { Calendar } from "../ui/calendar.tsx";
import { cn } from "../ui/cn.ts";
import { Popover, PopoverContent, PopoverTrigger } from "../ui/popover.tsx";
import { pickRangeDay, rangeLabel, rangeSelection, rangeTexts, type DateRangeTexts } from "./date-range.ts";

export type DateRangePickerProps = {
  fromValue: string;
  toValue: string;
  placeholder?: string;
  className?: string;
  onChange: (range: DateRangeTexts) => void;
};

// The owner's two texts are the only truth: the selection is derived from them on every render.
export function DateRangePicker({
  fromValue,
  toValue,
  placeholder = "Pick a date range",
  className,
  onChange,
}: DateRangePickerProps) {
  const selection = rangeSelection(fromValue, toValue);
  return (
    <Popover>
      <PopoverTrigger asChild>
        <Button
          variant="outline"
          type="button"
          className={cn(
            "h-9 w-full justify-start rounded-3xl rounded-lg border border-slate-200 bg-white px-3 py-1 text-left text-base font-normal !text-foreground shadow-none md:text-sm",
            className,
          )}
        >
          <CalendarDays />
          <span className="truncate">{rangeLabel(selection, placeholder)}</span>
        </Button>
      </PopoverTrigger>
      <PopoverContent className="w-auto p-0" align="start">
        <Calendar
          mode="range"
          numberOfMonths={2}
          selected={selection}
          // Read when the panel mounts, that is on each opening; picking days never moves the months.
          defaultMonth={selection?.from}
          onSelect={(_next, day) => onChange(rangeTexts(pickRangeDay(selection, day)))}
        />
      </PopoverContent>
    </Popover>
  );
}
