export const panelWidth = 304;
const margin = 16;
const gap = 8;
// Until the panel has been drawn once its height is not known.
const unmeasuredHeight = 420;

export type Anchor = { top: number; bottom: number; right: number };
export type View = { width: number; height: number };
export type PanelPlace = { left: number; top: number };

/** Where the panel first goes, before it has been drawn: below the button, right edges aligned. */
export function provisionalPlace(anchor: Anchor): PanelPlace {
  return { left: Math.max(margin, anchor.right - panelWidth), top: anchor.bottom + gap };
}

/**
 * Below the button unless it does not fit there and there is more room above; right edges
 * aligned, and kept inside the window with the right-hand limit applied last.
 */
export function placePanel(anchor: Anchor, view: View, panelHeight?: number): PanelPlace {
  const height = panelHeight || unmeasuredHeight;
  const roomBelow = view.height - anchor.bottom - margin;
  const roomAbove = anchor.top - margin;
  const above = roomBelow < height && roomAbove > roomBelow;
  const left = Math.min(Math.max(margin, anchor.right - panelWidth), view.width - panelWidth - margin);
  const top = above
    ? Math.max(margin, anchor.top - height - gap)
    : Math.min(anchor.bottom + gap, view.height - height - margin);
  return { left, top };
}
