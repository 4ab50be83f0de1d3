// The floor of an element's measured width, followed while the element is mounted;
// null until it has been measured. Pass the returned callback as the element's ref: the
// element may appear after the component that measures it.
import { useCallback, useEffect, useState } from "react";

export function useContainerWidth(): [number | null, (element: HTMLElement | null) => void] {
  const [element, setElement] = useState<HTMLElement | null>(null);
  const [width, setWidth] = useState<number | null>(null);
  useEffect(() => {
    if (!element || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver((entries) => {
      const measured = Math.floor(entries[0]?.contentRect.width ?? element.clientWidth);
      // Only a changed width re-renders the stage.
      setWidth((previous) => (previous === measured ? previous : measured));
    });
    observer.observe(element);
    return () => observer.disconnect();
  }, [element]);
  return [width, useCallback((next: HTMLElement | null) => setElement(next), [])];
}
