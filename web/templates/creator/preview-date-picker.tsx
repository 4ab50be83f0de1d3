// The test preview's date: a button that opens a month page below it.
import { useState } from "react";
import { ChevronLeft, ChevronRight } from "lucide-react";
import { Button } from "../../app/ui/button.tsx";
import { cn } from "../../app/ui/cn.ts";
import { addMonthsClamped, formatDate, isSameDay, monthGrid, monthLabel, parseDate } from "../../app/common/dates.ts";

const weekdays = ["Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"];

export function PreviewDatePicker({ id, value, onChange }: { id?: string; value: string; onChange: (date: string) => void }) {
  const chosen = parseDate(value) ?? new Date();
  const [open, setOpen] = useState(false);
  const [month, setMonth] = useState(chosen);

  const toggle = () => {
    if (!open) setMonth(chosen);
    setOpen(!open);
  };

  return (
    <div className="relative">
      <Button id={id} type="button" variant="outline" className="w-full justify-start font-normal" aria-expanded={open} onClick={toggle}>
        {value || "Select date"}
      </Button>
      {open ? (
        <div data-slot="preview-date-panel" className="absolute top-full left-0 z-20 mt-1 grid w-72 gap-2 rounded-3xl border border-border/70 bg-popover p-3 shadow-surface-lg">
          <div className="flex items-center justify-between">
            <Button type="button" variant="ghost" size="icon-sm" aria-label="Previous month" onClick={() => setMonth(addMonthsClamped(month, -1))}>
              <ChevronLeft aria-hidden />
            </Button>
            <span className="text-sm font-semibold">{monthLabel(month)}</span>
            <Button type="button" variant="ghost" size="icon-sm" aria-label="Next month" onClick={() => setMonth(addMonthsClamped(month, 1))}>
              <ChevronRight aria-hidden />
            </Button>
          </div>
          <div className="grid grid-cols-7 gap-1 text-center text-xs text-muted-foreground">
            {weekdays.map((day) => (
              <span key={day}>{day}</span>
            ))}
          </div>
          <div className="grid grid-cols-7 gap-1">
            {monthGrid(month).map((day, index) =>
              day ? (
                <button
                  key={index}
                  type="button"
                  aria-label={formatDate(day)}
                  className={cn("h-8 rounded-full text-sm hover:bg-muted", isSameDay(day, chosen) && "bg-foreground text-background hover:bg-foreground")}
                  onClick={() => {
                    onChange(formatDate(day));
                    setMonth(day);
                    setOpen(false);
                  }}
                >
                  {day.getDate()}
                </button>
              ) : (
                <span key={index} />
              ),
            )}
          </div>
        </div>
      ) : null}
    </div>
  );
}
