// A picker's floating panel kept beside its trigger: placed in the window when it opens,
// placed again as the window resizes or anything scrolls, and closed by a press outside
// both the trigger and the panel.
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";
import { placePanel } from "./floating-panel-placement.ts";

export interface PanelSpot {
  top: number;
  left: number;
  width: number;
  visible: boolean;
}

export interface FloatingPanelOptions {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  // Width of the panel before its trigger has been measured.
  unplacedWidth: number;
  // Height assumed while the panel has not been laid out yet.
  unmeasuredHeight?: number;
}

export function useFloatingPanel({ open, onOpenChange, unplacedWidth, unmeasuredHeight = 320 }: FloatingPanelOptions) {
  const triggerRef = useRef<HTMLButtonElement>(null);
  const panelRef = useRef<HTMLDivElement>(null);
  // Until measured the panel waits, hidden, in the window's corner.
  const [spot, setSpot] = useState<PanelSpot>({ top: 0, left: 0, width: unplacedWidth, visible: false });

  const place = useCallback(() => {
    const trigger = triggerRef.current;
    if (!trigger) return;
    const panel = panelRef.current;
    const box = trigger.getBoundingClientRect();
    const placed = placePanel(
      box,
      { width: panel?.offsetWidth ?? 0, height: panel?.offsetHeight ?? 0 },
      { width: window.innerWidth, height: window.innerHeight },
      { unmeasuredHeight },
    );
    setSpot({ ...placed, width: box.width, visible: true });
  }, [unmeasuredHeight]);

  useLayoutEffect(() => {
    if (!open) return;
    place();
    // Once more when the panel has been laid out and its real size is known.
    const frame = requestAnimationFrame(place);
    window.addEventListener("resize", place);
    // Capture phase, so scrolling any inner container moves the panel too.
    document.addEventListener("scroll", place, true);
    return () => {
      cancelAnimationFrame(frame);
      window.removeEventListener("resize", place);
      document.removeEventListener("scroll", place, true);
    };
  }, [open, place]);

  useEffect(() => {
    if (!open) return;
    const onMouseDown = (event: MouseEvent) => {
      const target = event.target as Node;
      if (triggerRef.current?.contains(target) || panelRef.current?.contains(target)) return;
      onOpenChange(false);
    };
    document.addEventListener("mousedown", onMouseDown);
    return () => document.removeEventListener("mousedown", onMouseDown);
  }, [open, onOpenChange]);

  // Called just before opening: the panel starts hidden at the trigger's width, so its
  // first layout already has the size it will be placed with.
  const hideUntilPlaced = useCallback(() => {
    const width = triggerRef.current?.getBoundingClientRect().width || unplacedWidth;
    setSpot({ top: 0, left: 0, width, visible: false });
  }, [unplacedWidth]);

  return { triggerRef, panelRef, spot, hideUntilPlaced };
}
