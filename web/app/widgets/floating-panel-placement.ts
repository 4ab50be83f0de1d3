// Where a picker's floating panel sits in the window: under its trigger, or above it
// when it does not fit below and there is more room above, always kept clear of the
// window's edges. Payee and bank panels line up with the trigger's left edge, the date
// panel with its right edge.

export const panelEdgeMargin = 16;
export const panelTriggerGap = 8;

export interface Box {
  top: number;
  bottom: number;
  left: number;
  right: number;
  width: number;
}

export interface Size {
  width: number;
  height: number;
}

export interface PanelPlace {
  top: number;
  left: number;
}

export interface PlacementOptions {
  // "start" lines up the left edges, "end" the right edges.
  align?: "start" | "end";
  // Height assumed while the panel has not been laid out yet.
  unmeasuredHeight?: number;
}

function alignedLeft(trigger: Box, width: number, align: "start" | "end"): number {
  return align === "end" ? trigger.right - width : trigger.left;
}

// `panel` is the laid-out panel's size; 0 in either dimension means not yet laid out
// (the trigger's width and `unmeasuredHeight` stand in). The right-hand limit is
// applied last, so it wins in a window narrower than the panel.
export function placePanel(trigger: Box, panel: Size, viewport: Size, options: PlacementOptions = {}): PanelPlace {
  const { align = "start", unmeasuredHeight = 320 } = options;
  const height = panel.height || unmeasuredHeight;
  const width = panel.width || trigger.width;
  const spaceBelow = viewport.height - trigger.bottom - panelEdgeMargin;
  const spaceAbove = trigger.top - panelEdgeMargin;
  const upward = spaceBelow < height && spaceAbove > spaceBelow;
  const top = upward
    ? Math.max(panelEdgeMargin, trigger.top - height - panelTriggerGap)
    : Math.min(trigger.bottom + panelTriggerGap, viewport.height - height - panelEdgeMargin);
  const left = Math.min(Math.max(panelEdgeMargin, alignedLeft(trigger, width, align)), viewport.width - width - panelEdgeMargin);
  return { top, left };
}

// Where a panel of known width waits, hidden, before it has been drawn once: below
// the trigger, clear of the window's left edge.
export function provisionalPlace(trigger: Box, width: number, align: "start" | "end" = "start"): PanelPlace {
  return { top: trigger.bottom + panelTriggerGap, left: Math.max(panelEdgeMargin, alignedLeft(trigger, width, align)) };
}
