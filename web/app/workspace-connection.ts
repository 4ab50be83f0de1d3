// The connection check of the stored workspace and the Private host commands
// the app root needs, until the API client of web/host takes their place in
// frame-services.tsx.
import { invoke } from "./bridge.ts";
import type { ValidationAnswer } from "./frame-contract.ts";
import { hostAvailableEvent, hostUnavailableEvent, raiseFrameEvent, registrationInvalidatedEvent } from "./frame-events.ts";
import { getRuntimeConfig, isPrivateLocal, resolveApiUrl } from "./runtime-config.ts";
import { loadWorkspaceProfile } from "./workspace-profile.ts";

export interface PrivateServerStatus {
  running: boolean;
  lanAccess: boolean;
  bindAddress: string | null;
  localUrl: string | null;
  lanUrl: string | null;
  dataDirectory: string | null;
}

const validateTimeoutMs = 5_000;

export async function ensurePrivateHostRunning(): Promise<PrivateServerStatus> {
  let status: PrivateServerStatus;
  try {
    status = await invoke<PrivateServerStatus>("start_private_server", { lanAccess: getRuntimeConfig().lanSharing });
  } catch (error) {
    if (error instanceof Error) throw error;
    throw new Error(`Unable to start the embedded Private host: ${String(error)}`);
  }
  if (!status?.running || !status.localUrl) throw new Error("The embedded Private host did not start.");
  return status;
}

export function stopPrivateServer(): Promise<PrivateServerStatus> {
  return invoke<PrivateServerStatus>("stop_private_server");
}

// No catalog sync runs until web/host provides one.
export function abortCatalogSync(): void {}

export function authHeaders(): Record<string, string> {
  const profile = loadWorkspaceProfile();
  if (!profile) throw new Error("This device is not registered.");
  return { Accept: "application/json", "X-Device-Id": String(profile.deviceId) };
}

function inPrivateDeployment(): boolean {
  return loadWorkspaceProfile()?.deploymentMode === "private" && getRuntimeConfig().mode === "private";
}

export async function apiFetch(url: string, init: RequestInit): Promise<Response> {
  let response: Response;
  try {
    response = await fetch(url, init);
  } catch (error) {
    if (inPrivateDeployment()) {
      const message = error instanceof Error && error.message ? error.message : "The Private host could not be reached.";
      raiseFrameEvent(hostUnavailableEvent, { message });
    }
    throw error;
  }
  if (inPrivateDeployment()) raiseFrameEvent(hostAvailableEvent);
  return response;
}

function refusesRegistration(code: unknown, error: string): boolean {
  if (typeof code === "string") return code.toLowerCase() === "registration_invalid";
  const text = error.toLowerCase();
  return (
    text.includes("registration") &&
    ["invalid", "inactive", "revoked", "not authorized"].some((word) => text.includes(word))
  );
}

export async function readApiResponse<T>(response: Response): Promise<T> {
  const body: unknown = await response.json();
  if (response.ok) return body as T;
  const record = typeof body === "object" && body !== null ? (body as Record<string, unknown>) : {};
  const errorText = typeof record.error === "string" ? record.error : "";
  const code = typeof record.code === "string" ? record.code : undefined;
  if (response.status === 403 && refusesRegistration(code, errorText)) {
    const refusal = errorText.trim();
    raiseFrameEvent(registrationInvalidatedEvent, {
      message: refusal
        ? `${refusal} Please sign in again.`
        : "This device is no longer authorized. Please sign in again.",
    });
  }
  throw Object.assign(new Error(errorText || "Admin API request failed."), { code });
}

export async function startupConnect(): Promise<ValidationAnswer> {
  const profile = loadWorkspaceProfile();
  if (profile?.deploymentMode === "private" && isPrivateLocal()) await ensurePrivateHostRunning();
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), validateTimeoutMs);
  try {
    const response = await apiFetch(resolveApiUrl("/api/app/validate"), {
      headers: authHeaders(),
      signal: controller.signal,
    });
    return await readApiResponse<ValidationAnswer>(response);
  } finally {
    clearTimeout(timer);
  }
}
