// Parts of the frame that neither first screen (set-up, loading) needs stay out of the first
// script: each is fetched once the first frame is drawn, or at once when it is wanted sooner.
// No lazy components: a Suspense boundary that shows its fallback holds the content back for
// React's 300 ms after it resolves.
import { useEffect, useState } from "react";

export interface DeferredPart<T> {
  load: () => Promise<T>;
}

export function deferredPart<T>(importPart: () => Promise<T>): DeferredPart<T> {
  let loading: Promise<T> | undefined;
  return { load: () => (loading ??= importPart()) };
}

/** The part once its code is in, else null. */
export function useDeferredPart<T>(part: DeferredPart<T>, wanted: boolean): T | null {
  const [loaded, setLoaded] = useState<T | null>(null);
  useEffect(() => {
    let live = true;
    const load = () => void part.load().then((value) => live && setLoaded(() => value));
    if (wanted) load();
    else requestAnimationFrame(() => setTimeout(load));
    return () => {
      live = false;
    };
  }, [part, wanted]);
  return loaded;
}
