import { useEffect, useRef, useState, type KeyboardEvent, type MouseEvent } from "react";
import { createPortal } from "react-dom";
import { Calendar as CalendarIcon, Check, ChevronLeft, ChevronRight } from "lucide-react";
import { addMonthsClamped, formatDate, isSameDay, localDate, monthGrid, monthLabel, parseDate } from "../common/dates.ts";
import { Button } from "../ui/button.tsx";
import { cn } from "../ui/cn.ts";
import { Input } from "../ui/input.tsx";
import { placePanel, provisionalPlace, type PanelPlace } from "./floating-panel-placement.ts";

const panelWidth = 304;
const placement = { align: "end", unmeasuredHeight: 420 } as const;

export type DatePickerProps = {
  /** Empty or "DD/MM/YYYY". */
  value: string;
  onChange: (value: string) => void;
  hideIcon?: boolean;
  triggerClassName?: string;
};

const weekdayLabels = ["Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"];

// The panel's buttons keep the focus in the field: its loss of focus would commit the
// typed date and move the grid before the press lands.
const keepFocus = (event: MouseEvent) => event.preventDefault();

const firstOfMonth = (date: Date) => localDate(date.getFullYear(), date.getMonth(), 1);

export function DatePicker({ value, onChange, hideIcon = false, triggerClassName }: DatePickerProps) {
  const [open, setOpen] = useState(false);
  const [shownMonth, setShownMonth] = useState(() => firstOfMonth(parseDate(value) ?? new Date()));
  const [typed, setTyped] = useState(value);
  const [place, setPlace] = useState<(PanelPlace & { hidden: boolean }) | null>(null);
  const buttonRef = useRef<HTMLButtonElement>(null);
  const panelRef = useRef<HTMLDivElement>(null);
  const fieldRef = useRef<HTMLInputElement>(null);
  // Set at once on closing, so that a late loss of focus of the departing field commits nothing.
  const openRef = useRef(false);

  const markedDate = parseDate(value) ?? new Date();

  function commitTyped(): boolean {
    const date = parseDate(typed);
    if (!date) {
      setTyped(value);
      return false;
    }
    const text = formatDate(date);
    setTyped(text);
    onChange(text);
    setShownMonth(firstOfMonth(date));
    return true;
  }
  const commitRef = useRef(commitTyped);
  commitRef.current = commitTyped;

  function openPanel() {
    setPlace({ ...provisionalPlace(buttonRef.current!.getBoundingClientRect(), panelWidth, "end"), hidden: true });
    setTyped(value);
    const date = parseDate(value);
    if (date) setShownMonth(firstOfMonth(date));
    openRef.current = true;
    setOpen(true);
  }

  function closePanel() {
    openRef.current = false;
    setOpen(false);
  }

  useEffect(() => {
    if (!open) return;
    const placeNow = () => {
      const button = buttonRef.current;
      if (!button) return;
      const view = { width: window.innerWidth, height: window.innerHeight };
      setPlace({ ...placePanel(button.getBoundingClientRect(), { width: panelWidth, height: panelRef.current?.offsetHeight ?? 0 }, view, placement), hidden: false });
    };
    let frame = requestAnimationFrame(() => {
      frame = 0;
      placeNow();
    });
    const onPointerDown = (event: PointerEvent) => {
      const target = event.target as Node;
      if (buttonRef.current?.contains(target) || panelRef.current?.contains(target)) return;
      // The field goes away with the panel, before its loss of focus would commit what was typed.
      if (document.activeElement === fieldRef.current) commitRef.current();
      closePanel();
    };
    window.addEventListener("resize", placeNow);
    window.addEventListener("scroll", placeNow, true);
    document.addEventListener("pointerdown", onPointerDown);
    return () => {
      if (frame) cancelAnimationFrame(frame);
      window.removeEventListener("resize", placeNow);
      window.removeEventListener("scroll", placeNow, true);
      document.removeEventListener("pointerdown", onPointerDown);
    };
  }, [open]);

  function onFieldKeyDown(event: KeyboardEvent<HTMLInputElement>) {
    if (event.key !== "Enter") return;
    event.preventDefault();
    if (commitTyped()) closePanel();
  }

  function pickDay(day: Date) {
    onChange(formatDate(day));
    setShownMonth(firstOfMonth(day));
    closePanel();
  }

  const typedIsDate = parseDate(typed) !== null;

  return (
    <>
      <Button
        ref={buttonRef}
        variant="outline"
        type="button"
        className={cn(
          "h-8 w-full justify-between rounded-[1.35rem] border-transparent bg-input/50 px-2.5 text-sm font-normal",
          triggerClassName,
        )}
        onClick={() => (open ? closePanel() : openPanel())}
      >
        <span className="min-w-0 flex-1 truncate text-left">{value || "Select date"}</span>
        {!hideIcon && <CalendarIcon className="size-4 text-muted-foreground" />}
      </Button>
      {open &&
        place &&
        createPortal(
          <div
            id="preview-date-picker-popover"
            ref={panelRef}
            className="shadow-surface-md fixed z-50 rounded-3xl border bg-popover p-3"
            style={{ left: place.left, top: place.top, width: panelWidth, visibility: place.hidden ? "hidden" : undefined }}
          >
            <div className="relative">
              <Input
                ref={fieldRef}
                className="h-9 rounded-2xl pr-10"
                placeholder="DD/MM/YYYY"
                value={typed}
                onChange={(event) => setTyped(event.target.value)}
                onBlur={() => {
                  if (openRef.current) commitTyped();
                }}
                onKeyDown={onFieldKeyDown}
              />
              <Button
                type="button"
                size="icon-sm"
                aria-label="Save date"
                className="shadow-theme-button absolute top-1/2 right-1 -translate-y-1/2 rounded-full"
                disabled={!typedIsDate}
                onMouseDown={keepFocus}
                onClick={() => {
                  if (commitTyped()) closePanel();
                }}
              >
                <Check />
              </Button>
            </div>
            <div className="mt-3 flex items-center justify-between">
              <Button
                variant="ghost"
                size="icon-sm"
                type="button"
                aria-label="Previous month"
                onMouseDown={keepFocus}
                onClick={() => setShownMonth((month) => addMonthsClamped(month, -1))}
              >
                <ChevronLeft />
              </Button>
              <div className="text-sm font-medium">{monthLabel(shownMonth)}</div>
              <Button
                variant="ghost"
                size="icon-sm"
                type="button"
                aria-label="Next month"
                onMouseDown={keepFocus}
                onClick={() => setShownMonth((month) => addMonthsClamped(month, 1))}
              >
                <ChevronRight />
              </Button>
            </div>
            <div className="mt-3 grid grid-cols-7 gap-1">
              {weekdayLabels.map((label) => (
                <div key={label} className="py-1 text-center text-xs text-muted-foreground">
                  {label}
                </div>
              ))}
            </div>
            <div className="mt-2 grid grid-cols-7 gap-1">
              {monthGrid(shownMonth).map((day, index) =>
                day ? (
                  <Button
                    // Keyed by date: a cell never turns into another day between press and release.
                    key={day.getTime()}
                    type="button"
                    size="sm"
                    variant={isSameDay(day, markedDate) ? "default" : "ghost"}
                    className="h-9 rounded-2xl px-0"
                    onMouseDown={keepFocus}
                    onClick={() => pickDay(day)}
                  >
                    {day.getDate()}
                  </Button>
                ) : (
                  <div key={`blank-${index}`} className="h-9" />
                ),
              )}
            </div>
          </div>,
          document.body,
        )}
    </>
  );
}
