// "Cheque No": "No cheque number" or one number of the chequebook's range, picked from a
// searchable list that draws only the rows in view.
import { useCallback, useMemo, useRef, useState } from "react";
import { Check, ChevronDown } from "lucide-react";
import { cn } from "../app/ui/cn.ts";
import { PickerPanel } from "../app/widgets/picker-panel.tsx";
import { useFloatingPanel } from "../app/widgets/use-floating-panel.ts";
import { chosenChequeNumber, type NumberRange } from "./general-cheque-model.ts";
import { listWindow, numberChoices } from "./number-choices.ts";

const rowHeight = 36;
const viewportHeight = 288;
export const noChequeNumberLabel = "No cheque number";

export interface ChequeNumberPickerProps {
  id: string;
  range: NumberRange | null;
  // The chosen number as text; empty for "No cheque number".
  value: string;
  onChange: (value: string) => void;
}

function triggerText(range: NumberRange | null, value: string): string {
  if (!range) return "Set cheque range in chequebook";
  if (value === "") return noChequeNumberLabel;
  return chosenChequeNumber(value, range) === null ? "Select cheque number" : value;
}

export function ChequeNumberPicker({ id, range, value, onChange }: ChequeNumberPickerProps) {
  const [open, setOpen] = useState(false);
  const [search, setSearch] = useState("");
  const [scrollTop, setScrollTop] = useState(0);
  const listRef = useRef<HTMLDivElement>(null);
  const { triggerRef, panelRef, spot, hideUntilPlaced } = useFloatingPanel({
    open,
    onOpenChange: setOpen,
    unplacedWidth: 240,
  });

  const choices = useMemo(() => (range ? numberChoices(range, search) : { count: 0, at: () => 0 }), [range, search]);
  // With no search the first row is "No cheque number".
  const offset = search.trim() === "" ? 1 : 0;
  const rowCount = choices.count + offset;
  const shown = listWindow(scrollTop, viewportHeight, rowHeight, rowCount);
  const chosen = chosenChequeNumber(value, range);

  // Each opening mounts the list anew, scrolled to the chosen number.
  const chosenRow = range && chosen !== null ? chosen - range.start + 1 : 0;
  const placeList = useCallback(
    (element: HTMLDivElement | null) => {
      listRef.current = element;
      if (!element) return;
      element.scrollTop = Math.max(0, chosenRow * rowHeight - viewportHeight / 2 + rowHeight / 2);
      setScrollTop(element.scrollTop);
    },
    [chosenRow],
  );

  const close = () => {
    setOpen(false);
    setSearch("");
  };
  const choose = (next: string) => {
    onChange(next);
    close();
  };
  const toggle = () => {
    if (open) return close();
    hideUntilPlaced();
    setOpen(true);
  };

  const rows = [];
  for (let index = shown.first; index < shown.last; index += 1) {
    const number = index < offset ? null : choices.at(index - offset);
    const text = number === null ? "" : String(number);
    const selected = number === null ? value === "" : number === chosen;
    rows.push(
      <button
        key={text || "none"}
        type="button"
        role="option"
        aria-selected={selected}
        onClick={() => choose(text)}
        className="absolute inset-x-0 flex items-center gap-2 rounded-[1.125rem] px-3 text-left text-sm outline-none hover:bg-muted focus-visible:bg-muted"
        style={{ top: index * rowHeight, height: rowHeight }}
      >
        <span className="min-w-0 flex-1 truncate">{number === null ? noChequeNumberLabel : text}</span>
        <Check aria-hidden className={cn("size-4 shrink-0", selected ? "opacity-100" : "opacity-0")} />
      </button>,
    );
  }

  return (
    <>
      <button
        ref={triggerRef}
        id={id}
        type="button"
        role="combobox"
        aria-expanded={open}
        disabled={!range}
        onClick={toggle}
        className="flex h-9 w-full items-center justify-between gap-2 rounded-3xl border border-transparent bg-input/50 px-3 text-sm outline-none focus-visible:border-ring focus-visible:ring-3 focus-visible:ring-ring/30 disabled:cursor-not-allowed disabled:opacity-50"
      >
        <span className={cn("min-w-0 flex-1 truncate text-left", (!range || chosen === null) && value !== "" && "text-muted-foreground")}>
          {triggerText(range, value)}
        </span>
        <ChevronDown aria-hidden className="size-4 shrink-0 opacity-60" />
      </button>
      {open && range ? (
        <PickerPanel
          panelRef={panelRef}
          spot={spot}
          slot="cheque-number-panel"
          searchLabel="Search cheque numbers"
          search={search}
          onSearch={(text) => {
            setSearch(text);
            setScrollTop(0);
            if (listRef.current) listRef.current.scrollTop = 0;
          }}
        >
          <div
            ref={placeList}
            role="listbox"
            aria-label="Cheque numbers"
            className="relative overflow-y-auto p-2"
            style={{ maxHeight: viewportHeight }}
            onScroll={(event) => setScrollTop(event.currentTarget.scrollTop)}
          >
            {rowCount === 0 ? (
              <p className="px-3 py-2 text-sm text-muted-foreground">No cheque numbers found.</p>
            ) : (
              <div className="relative" style={{ height: rowCount * rowHeight }}>
                {rows}
              </div>
            )}
          </div>
        </PickerPanel>
      ) : null}
    </>
  );
}
