// Which cheque rows the table draws: only those near the visible part of the page, so a
// schedule of a thousand cheques costs the window no more than a screenful does. Rows
// have one height; an expanded row adds its preview's height below it.
import { useLayoutEffect, useState, type RefObject } from "react";

export interface RowWindow {
  first: number;
  /** One past the last row drawn. */
  end: number;
  spaceAbove: number;
  spaceBelow: number;
}

export interface RowMetrics {
  rowHeight: number;
  previewHeight: number;
  /** Rows drawn beyond each edge of the visible part. */
  overscan: number;
}

/** The rows that meet the visible band [top, bottom), measured from the first row's top. */
export function rowWindow(
  expanded: readonly boolean[],
  band: { top: number; bottom: number },
  { rowHeight, previewHeight, overscan }: RowMetrics,
): RowWindow {
  const count = expanded.length;
  const tops: number[] = new Array(count + 1);
  tops[0] = 0;
  for (let i = 0; i < count; i += 1) tops[i + 1] = tops[i] + rowHeight + (expanded[i] ? previewHeight : 0);
  let first = 0;
  while (first < count && tops[first + 1] <= band.top) first += 1;
  let end = first;
  while (end < count && tops[end] < band.bottom) end += 1;
  first = Math.max(0, first - overscan);
  end = Math.min(count, Math.max(end, first + 1) + overscan);
  return { first, end, spaceAbove: tops[first], spaceBelow: tops[count] - tops[end] };
}

// The table's own container scrolls sideways only (its overflow-y computes to "auto"
// along with overflow-x), so the search starts above it.
function scrollParent(element: HTMLElement, sidewaysOnly: string): HTMLElement | null {
  const start = element.closest(sidewaysOnly)?.parentElement ?? element.parentElement;
  for (let node = start; node; node = node.parentElement) {
    const { overflowY } = getComputedStyle(node);
    if (overflowY === "auto" || overflowY === "scroll") return node;
  }
  return null;
}

// Scrolling redraws the rows only when the band has moved this far.
const bandStep = 64;

/**
 * The band of the rows' area that is on screen, in pixels from its top, followed as the
 * page scrolls or resizes. Where nothing can be measured (no layout), the band is the
 * first screenful.
 */
export function useVisibleBand(
  area: RefObject<HTMLElement | null>,
  sidewaysOnly: string,
  fallbackHeight: number,
): { top: number; bottom: number } {
  const [band, setBand] = useState({ top: 0, bottom: fallbackHeight });
  useLayoutEffect(() => {
    const element = area.current;
    if (!element) return;
    const scroller = scrollParent(element, sidewaysOnly);
    const measure = () => {
      const view = scroller?.getBoundingClientRect() ?? { top: 0, bottom: window.innerHeight };
      if (view.bottom - view.top <= 0) return;
      const top = element.getBoundingClientRect().top;
      const next = {
        top: Math.floor((view.top - top) / bandStep) * bandStep,
        bottom: Math.ceil((view.bottom - top) / bandStep) * bandStep,
      };
      setBand((current) => (current.top === next.top && current.bottom === next.bottom ? current : next));
    };
    measure();
    const target: HTMLElement | Window = scroller ?? window;
    target.addEventListener("scroll", measure, { passive: true });
    window.addEventListener("resize", measure);
    return () => {
      target.removeEventListener("scroll", measure);
      window.removeEventListener("resize", measure);
    };
  }, [area, sidewaysOnly]);
  return band;
}
