// Product identity and build settings of the front end, kept in one place.
import product from "../../../config/product.json";

export const productName: string = product.productName;
export const appVersion: string = product.version;

// The remote administration service; a build may point it elsewhere with
// VITE_TOLVANE_CLOUD_API_BASE_URL (scheme, host and the path "/"). The desktop test build
// hands the page a loopback stand-in before any of its code runs; nothing else can.
export const cloudApiBaseUrl: string =
  loopbackStandIn((globalThis as { __tolvaneRemoteServiceUrl?: unknown }).__tolvaneRemoteServiceUrl) ??
  (import.meta.env.VITE_TOLVANE_CLOUD_API_BASE_URL || "https://admin.tolvane.com/");

// Only an http address on this computer is taken, so the setting can never send an
// office's data elsewhere.
export function loopbackStandIn(value: unknown): string | null {
  if (typeof value !== "string") return null;
  try {
    const url = new URL(value);
    const loopback = url.hostname === "localhost" || /^127\.\d+\.\d+\.\d+$/.test(url.hostname);
    return url.protocol === "http:" && loopback ? new URL("/", url).href : null;
  } catch {
    return null;
  }
}
