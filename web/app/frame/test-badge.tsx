import { cloudApiBaseUrl } from "./app-info.ts";

export function isTestCloudAddress(url: string): boolean {
  return url.toLowerCase().includes("test");
}

// Marks builds whose remote service is a test address.
export function TestBadge() {
  if (!isTestCloudAddress(cloudApiBaseUrl)) return null;
  return (
    <div className="pointer-events-none fixed right-5 bottom-5 z-50 rounded-full border border-amber-950/15 bg-amber-400 px-4 py-1.5 text-center text-[0.72rem] font-black tracking-[0.28em] text-amber-950 uppercase">
      Test
    </div>
  );
}
