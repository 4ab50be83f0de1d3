// An image element for a canvas stage, or null while it loads and when it fails (the
// stage is then drawn without it). A late answer for an address no longer shown is dropped.
import { useEffect, useState } from "react";

export function useLoadedImage(url: string | null | undefined, crossOrigin?: "anonymous"): HTMLImageElement | null {
  const [loaded, setLoaded] = useState<{ url: string; image: HTMLImageElement } | null>(null);
  useEffect(() => {
    if (!url) return;
    let current = true;
    const image = new Image();
    if (crossOrigin) image.crossOrigin = crossOrigin;
    image.onload = () => {
      if (current) setLoaded({ url, image });
    };
    image.onerror = () => {
      if (current) setLoaded(null);
    };
    image.src = url;
    return () => {
      current = false;
      image.onload = null;
      image.onerror = null;
    };
  }, [url, crossOrigin]);
  return loaded && loaded.url === url ? loaded.image : null;
}
