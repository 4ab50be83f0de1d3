// The sidebar brings the animation library, which neither first screen (set-up, loading)
// needs, so it stays out of the first script: it is fetched once the first frame is drawn,
// or at once when the frame is wanted sooner. No lazy component: a Suspense boundary that
// shows its fallback holds the content back for React's 300 ms after it resolves.
import { useEffect, useState } from "react";

type Sidebar = typeof import("../sidebar/app-sidebar.tsx").AppSidebar;

let sidebarLoad: Promise<Sidebar> | undefined;

export function loadSidebar(): Promise<Sidebar> {
  sidebarLoad ??= import("../sidebar/app-sidebar.tsx").then((module) => module.AppSidebar);
  return sidebarLoad;
}

/** The sidebar once its code is in, else null. */
export function useDeferredSidebar(wanted: boolean): Sidebar | null {
  const [sidebar, setSidebar] = useState<Sidebar | null>(null);
  useEffect(() => {
    let live = true;
    const load = () => void loadSidebar().then((loaded) => live && setSidebar(() => loaded));
    if (wanted) load();
    else requestAnimationFrame(() => setTimeout(load));
    return () => {
      live = false;
    };
  }, [wanted]);
  return sidebar;
}
