// Images drawn into a canvas that is read back must not taint it: an image of another
// origin than the API base goes through the remote service's image proxy.
import { resolveApiUrl } from "../../app/services/runtime-config.ts";

export function proxiedImageUrl(address: string | null | undefined, apiBase: string = resolveApiUrl("/")): string {
  if (!address || address.startsWith("data:") || address.startsWith("blob:")) return address ?? "";
  try {
    const base = new URL(apiBase);
    const image = new URL(address, base);
    if (image.origin === base.origin) return address;
    return new URL(`/api/app/image-proxy?url=${encodeURIComponent(address)}`, base).toString();
  } catch {
    return address;
  }
}
