// Where the payee picker's floating panel sits in the window: under its trigger, or
// above it when it does not fit below and there is more room above, always kept
// clear of the window's edges.

export const panelEdgeMargin = 16;
export const panelTriggerGap = 8;
// Assumed height before the panel has been laid out.
const unmeasuredPanelHeight = 320;

export interface Box {
  top: number;
  bottom: number;
  left: number;
  width: number;
}

export interface Size {
  width: number;
  height: number;
}

export interface PanelPlacement {
  top: number;
  left: number;
  width: number;
}

// `panel` is the laid-out panel's size; 0 in either dimension means not yet laid out.
export function placePanel(trigger: Box, panel: Size, viewport: Size): PanelPlacement {
  const height = panel.height || unmeasuredPanelHeight;
  const width = panel.width || trigger.width;
  const spaceBelow = viewport.height - trigger.bottom - panelEdgeMargin;
  const spaceAbove = trigger.top - panelEdgeMargin;
  const upward = spaceBelow < height && spaceAbove > spaceBelow;
  const top = upward
    ? Math.max(panelEdgeMargin, trigger.top - height - panelTriggerGap)
    : Math.min(trigger.bottom + panelTriggerGap, viewport.height - height - panelEdgeMargin);
  const left = Math.min(Math.max(panelEdgeMargin, trigger.left), viewport.width - width - panelEdgeMargin);
  return { top, left, width: trigger.width };
}
