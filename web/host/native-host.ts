// The embedded Private host's three native commands, as the front end calls them.
import { invoke } from "../app/services/bridge.ts";
import { getRuntimeConfig, saveLanSharing } from "../app/services/runtime-config.ts";

export interface PrivateServerStatus {
  running: boolean;
  lanAccess: boolean;
  bindAddress: string | null;
  localUrl: string | null;
  lanUrl: string | null;
  dataDirectory: string | null;
  // Shown on the host while LAN sharing is on; a workstation must type it to pair.
  pairingCode?: string | null;
}

export async function startPrivateServer(lanAccess = false): Promise<PrivateServerStatus> {
  try {
    return await invoke<PrivateServerStatus>("start_private_server", { lanAccess });
  } catch (failure) {
    if (failure instanceof Error) throw failure;
    // The shell's own start failures already say what could not be done; a bare cause
    // (a system text) is given its subject.
    const text = String(failure);
    throw new Error(text.startsWith("Unable to ") ? text : `Unable to start the embedded Private host: ${text}`, { cause: failure });
  }
}

export async function ensurePrivateHostRunning(): Promise<PrivateServerStatus> {
  const status = await startPrivateServer(getRuntimeConfig().lanSharing);
  if (!status?.running || !status.localUrl) throw new Error("The embedded Private host did not start.");
  return status;
}

// The choice is stored before the host restarts, so the next start keeps it even when
// this restart fails.
export function setLanSharing(lanSharing: boolean): Promise<PrivateServerStatus> {
  saveLanSharing(lanSharing);
  return startPrivateServer(lanSharing);
}

export function privateServerStatus(): Promise<PrivateServerStatus> {
  return invoke<PrivateServerStatus>("private_server_status");
}

export function stopPrivateServer(): Promise<PrivateServerStatus> {
  return invoke<PrivateServerStatus>("stop_private_server");
}
