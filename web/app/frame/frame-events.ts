// Window events between the API client, the catalog sync and the app root.

export const hostUnavailableEvent = "marrowbeckfern:private-host-unavailable";
export const hostAvailableEvent = "marrowbeckfern:private-host-available";
export const catalogSyncEvent = "marrowbeckfern:private-catalog-sync";
export const registrationInvalidatedEvent = "marrowbeckfern:registration-invalidated";

export type CatalogSyncStatus =
  | { status: "syncing"; completed: number; total: number | null }
  | { status: "complete"; completed: number; total: number }
  | { status: "error"; message: string };

export function raiseFrameEvent(name: string, detail?: unknown): void {
  window.dispatchEvent(new CustomEvent(name, { detail }));
}
