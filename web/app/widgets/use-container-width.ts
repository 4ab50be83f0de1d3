// The width of an element, followed while it is mounted; null until it has been measured.
// Pass the returned callback as the ref of the element measuring starts from: that element
// may appear after the component that measures it.
import { useCallback, useLayoutEffect, useState } from "react";

export interface ContainerWidthOptions {
  /** Measure the nearest element matching this selector, the ref's own included, instead
   *  of the ref's element; with none around, nothing is measured. */
  closest?: string;
  /** "content" (default): the content box, floored, as resize reports give it.
   *  "padding": clientWidth, padding included, read at once as well, so the first paint
   *  already has it. */
  box?: "content" | "padding";
  /** Keep the last width while the element is hidden (measures 0), as when the page
   *  prints with the element's area hidden. */
  keepWhileHidden?: boolean;
}

export function useContainerWidth({ closest, box = "content", keepWhileHidden = false }: ContainerWidthOptions = {}): [
  number | null,
  (element: HTMLElement | null) => void,
] {
  const [element, setElement] = useState<HTMLElement | null>(null);
  const [width, setWidth] = useState<number | null>(null);
  useLayoutEffect(() => {
    const measured = element && (closest ? element.closest<HTMLElement>(closest) : element);
    if (!measured) return;
    const take = (next: number) => {
      if (keepWhileHidden && next === 0) return;
      // Only a changed width re-renders.
      setWidth((previous) => (previous === next ? previous : next));
    };
    if (box === "padding") take(measured.clientWidth);
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver((entries) => {
      take(box === "padding" ? measured.clientWidth : Math.floor(entries[0]?.contentRect.width ?? measured.clientWidth));
    });
    observer.observe(measured);
    return () => observer.disconnect();
  }, [element, closest, box, keepWhileHidden]);
  return [width, useCallback((next: HTMLElement | null) => setElement(next), [])];
}
