// Web addresses outside the application open in the computer's browser; the window
// itself never navigates away from the front end.
import { invoke, isDesktopShell } from "./bridge.ts";

function asError(failure: unknown): Error {
  if (failure instanceof Error) return failure;
  if (typeof failure === "string") return new Error(failure);
  return new Error("Unknown browser error.");
}

export async function openExternalUrl(url: string): Promise<void> {
  if (!isDesktopShell()) {
    window.open(url, "_blank", "noopener,noreferrer");
    return;
  }
  try {
    await invoke("open_external_url", { url });
  } catch (failure) {
    throw asError(failure);
  }
}
