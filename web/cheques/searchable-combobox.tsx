// A choice among labelled options with a search field, in a panel that floats beside
// its trigger.
import { useState, type ReactNode } from "react";
import { Check, ChevronsUpDown } from "lucide-react";
import { cn } from "../app/ui/cn.ts";
import { PickerPanel } from "../app/widgets/picker-panel.tsx";
import { useFloatingPanel } from "../app/widgets/use-floating-panel.ts";

export interface ComboboxOption {
  label: string;
  value: string;
}

export function matchingOptions(options: readonly ComboboxOption[], search: string): ComboboxOption[] {
  const needle = search.trim().toLowerCase();
  return needle ? options.filter((option) => option.label.toLowerCase().includes(needle)) : [...options];
}

export function SearchableCombobox({
  options,
  value,
  placeholder,
  searchLabel,
  emptyMessage,
  icon,
  onChange,
  triggerClassName,
  label,
}: {
  options: readonly ComboboxOption[];
  value: string;
  placeholder: string;
  // Also the search field's placeholder, followed by "...".
  searchLabel: string;
  emptyMessage: string;
  icon?: ReactNode;
  onChange: (value: string) => void;
  triggerClassName?: string;
  // The trigger's accessible name.
  label: string;
}) {
  const [open, setOpen] = useState(false);
  const [search, setSearch] = useState("");
  const { triggerRef, panelRef, spot, hideUntilPlaced } = useFloatingPanel({
    open,
    onOpenChange: setOpen,
    unplacedWidth: 240,
    unmeasuredHeight: 320,
  });
  const chosen = options.find((option) => option.value === value);
  const shown = matchingOptions(options, search);

  const toggle = () => {
    if (open) {
      setOpen(false);
      setSearch("");
      return;
    }
    hideUntilPlaced();
    setOpen(true);
  };
  const choose = (next: string) => {
    onChange(next);
    setSearch("");
    setOpen(false);
  };

  return (
    <>
      <button
        ref={triggerRef}
        type="button"
        role="combobox"
        aria-label={label}
        aria-expanded={open}
        onClick={toggle}
        className={cn(
          "flex h-9 w-full items-center gap-2 rounded-lg border border-slate-200 bg-white px-3 text-left text-sm outline-none focus-visible:border-ring focus-visible:ring-3 focus-visible:ring-ring/30",
          triggerClassName,
        )}
      >
        {icon}
        <span className={cn("min-w-0 flex-1 truncate", !chosen && "text-muted-foreground")}>{chosen ? chosen.label : placeholder}</span>
        <ChevronsUpDown aria-hidden className="size-4 shrink-0 opacity-60" />
      </button>
      {open ? (
        <PickerPanel panelRef={panelRef} spot={spot} slot="searchable-combobox-panel" searchLabel={searchLabel} search={search} onSearch={setSearch}>
          <div role="listbox" aria-label={label} className="max-h-72 overflow-y-auto p-2">
            {shown.length === 0 ? (
              <p className="px-3 py-2 text-sm text-muted-foreground">{emptyMessage}</p>
            ) : (
              shown.map((option) => (
                <button
                  key={option.value}
                  type="button"
                  role="option"
                  aria-selected={option.value === value}
                  onClick={() => choose(option.value)}
                  className="flex w-full items-center gap-2 rounded-[1.125rem] px-3 py-2 text-left text-sm outline-none hover:bg-muted focus-visible:bg-muted"
                >
                  <span className="min-w-0 flex-1 truncate">{option.label}</span>
                  <Check aria-hidden className={cn("size-4 shrink-0", option.value === value ? "opacity-100" : "opacity-0")} />
                </button>
              ))
            )}
          </div>
        </PickerPanel>
      ) : null}
    </>
  );
}
