// The floating panel of a searchable picker (payees, banks): a search field over a
// scrolling list, with an optional footer, drawn where useFloatingPanel placed it.
import type { ReactNode, Ref } from "react";
import { createPortal } from "react-dom";
import { Input } from "../ui/input.tsx";
import type { PanelSpot } from "./use-floating-panel.ts";

export interface PickerPanelProps {
  panelRef: Ref<HTMLDivElement>;
  spot: PanelSpot;
  // Names the panel for styling and tests, e.g. "payee-panel".
  slot: string;
  searchLabel: string;
  search: string;
  onSearch: (search: string) => void;
  children: ReactNode;
  footer?: ReactNode;
}

export function PickerPanel({ panelRef, spot, slot, searchLabel, search, onSearch, children, footer }: PickerPanelProps) {
  return createPortal(
    <div
      ref={panelRef}
      data-slot={slot}
      className="theme-floating-panel fixed overflow-hidden rounded-[1.5rem] border border-border/70 bg-white text-popover-foreground"
      style={{
        top: spot.top,
        left: spot.left,
        width: spot.width,
        zIndex: 80,
        visibility: spot.visible ? "visible" : "hidden",
      }}
    >
      <div className="border-b p-2">
        <Input aria-label={searchLabel} placeholder={`${searchLabel}...`} value={search} onChange={(event) => onSearch(event.target.value)} />
      </div>
      {children}
      {footer ? <div className="border-t p-2">{footer}</div> : null}
    </div>,
    document.body,
  );
}
