import { useEffect, useRef, type ComponentProps } from "react";
import { DayPicker, getDefaultClassNames, type ChevronProps, type DayButtonProps, type RootProps } from "react-day-picker";
import { enUS } from "react-day-picker/locale/en-US";
import { ChevronLeft, ChevronRight } from "lucide-react";
import { Button, buttonVariants, type ButtonVariant } from "./button.tsx";
import { cn } from "./cn.ts";

export type CalendarProps = ComponentProps<typeof DayPicker> & { buttonVariant?: ButtonVariant };

export function Calendar({
  className,
  classNames,
  showOutsideDays = true,
  captionLayout = "label",
  buttonVariant = "ghost",
  components,
  ...props
}: CalendarProps) {
  const defaults = getDefaultClassNames();
  const navButton = cn(buttonVariants({ variant: buttonVariant }), "size-(--cell-size) p-0 select-none aria-disabled:opacity-50");
  return (
    <DayPicker
      showOutsideDays={showOutsideDays}
      captionLayout={captionLayout}
      className={cn(
        "group/calendar w-fit bg-background p-2 [--cell-radius:var(--radius-md)] [--cell-size:--spacing(7)]",
        // Inside a card or a popover the calendar takes the surface it stands on.
        "in-data-[slot=card-content]:bg-transparent in-data-[slot=popover-content]:bg-transparent",
        className,
      )}
      classNames={{
        root: defaults.root,
        months: cn("relative flex flex-col gap-4 md:flex-row", defaults.months),
        month: cn("flex w-full flex-col gap-4", defaults.month),
        nav: cn("absolute inset-x-0 top-0 flex w-full items-center justify-between gap-1", defaults.nav),
        button_previous: cn(navButton, defaults.button_previous),
        button_next: cn(navButton, defaults.button_next),
        month_caption: cn("flex h-(--cell-size) w-full items-center justify-center px-(--cell-size)", defaults.month_caption),
        caption_label: cn("text-sm font-medium select-none", defaults.caption_label),
        month_grid: cn("w-full border-collapse", defaults.month_grid),
        weekdays: cn("flex", defaults.weekdays),
        weekday: cn(
          "flex-1 rounded-(--cell-radius) text-[0.8rem] font-normal text-muted-foreground select-none",
          defaults.weekday,
        ),
        week: cn("mt-2 flex w-full", defaults.week),
        day: cn(
          "group/day relative aspect-square h-full w-full rounded-(--cell-radius) p-0 text-center select-none",
          // A range band gets rounded ends where it meets the edge of a week row.
          "[&:first-child[data-selected=true]_button]:rounded-l-(--cell-radius) [&:last-child[data-selected=true]_button]:rounded-r-(--cell-radius)",
          defaults.day,
        ),
        range_start: cn(
          "isolate rounded-l-(--cell-radius) bg-muted after:absolute after:inset-y-0 after:right-0 after:-z-10 after:w-4 after:bg-muted",
          defaults.range_start,
        ),
        range_middle: cn("rounded-none", defaults.range_middle),
        range_end: cn(
          "isolate rounded-r-(--cell-radius) bg-muted after:absolute after:inset-y-0 after:left-0 after:-z-10 after:w-4 after:bg-muted",
          defaults.range_end,
        ),
        today: cn("rounded-(--cell-radius) bg-muted data-[selected=true]:rounded-none", defaults.today),
        outside: cn("text-muted-foreground aria-selected:text-muted-foreground", defaults.outside),
        ...classNames,
      }}
      components={{ Root: CalendarRoot, Chevron: CalendarChevron, DayButton: CalendarDayButton, ...components }}
      {...props}
      locale={enUS}
    />
  );
}

function CalendarRoot({ rootRef, ...props }: RootProps) {
  return <div data-slot="calendar" ref={rootRef} {...props} />;
}

function CalendarChevron({ className, orientation }: ChevronProps) {
  const Icon = orientation === "right" ? ChevronRight : ChevronLeft;
  return <Icon className={cn("size-4", className)} />;
}

export function CalendarDayButton({ className, day, modifiers, ...props }: DayButtonProps) {
  const ref = useRef<HTMLButtonElement>(null);
  // The calendar marks the day that keyboard movement reached; that day takes the real focus.
  useEffect(() => {
    if (modifiers.focused) ref.current?.focus();
  }, [modifiers.focused]);
  return (
    <Button
      ref={ref}
      variant="ghost"
      size="icon"
      data-day={day.date.toLocaleDateString()}
      data-range-start={modifiers.range_start}
      data-range-end={modifiers.range_end}
      data-range-middle={modifiers.range_middle}
      className={cn(
        "flex aspect-square size-auto w-full min-w-(--cell-size) rounded-(--cell-radius) border-0 leading-none font-normal",
        "data-[range-start=true]:bg-primary data-[range-start=true]:text-primary-foreground data-[range-start=true]:not-data-[range-end=true]:rounded-r-none",
        "data-[range-end=true]:bg-primary data-[range-end=true]:text-primary-foreground data-[range-end=true]:not-data-[range-start=true]:rounded-l-none",
        "data-[range-middle=true]:rounded-none data-[range-middle=true]:bg-muted data-[range-middle=true]:text-foreground",
        "group-data-[focused=true]/day:relative group-data-[focused=true]/day:z-10 group-data-[focused=true]/day:border-ring group-data-[focused=true]/day:ring-3 group-data-[focused=true]/day:ring-ring/50",
        className,
      )}
      {...props}
    />
  );
}
