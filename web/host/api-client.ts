// The one client through which the front end reaches its records, in either deployment:
// it adds the device header, reads answers into one error type and, in a private
// deployment, tells the frame whether the Private host answers.
import { hostAvailableEvent, hostUnavailableEvent, raiseFrameEvent, registrationInvalidatedEvent } from "../app/frame/frame-events.ts";
import { getRuntimeConfig, resolveApiUrl } from "../app/services/runtime-config.ts";
import { loadWorkspaceProfile } from "../app/services/workspace-profile.ts";
import { fetchFrom } from "./reach.ts";

export { appVersion } from "../app/frame/app-info.ts";

// A record request answered with a status outside 200 to 299.
export class ApiResponseError extends Error {
  readonly code: string | null;

  constructor(message: string, code: string | null) {
    super(message);
    this.name = "ApiResponseError";
    this.code = code;
  }
}

const unreachableMessage = "The Private host could not be reached.";

export function isPrivateDeployment(): boolean {
  return loadWorkspaceProfile()?.deploymentMode === "private" && getRuntimeConfig().mode === "private";
}

export function publishHostEvent(name: typeof hostAvailableEvent | typeof hostUnavailableEvent, failure?: unknown): void {
  if (!isPrivateDeployment()) return;
  if (name === hostUnavailableEvent) {
    const message = failure instanceof Error && failure.message ? failure.message : unreachableMessage;
    raiseFrameEvent(name, { message });
  } else {
    raiseFrameEvent(name);
  }
}

export async function apiFetch(url: string, init?: RequestInit): Promise<Response> {
  let response: Response;
  try {
    response = await fetchFrom(isPrivateDeployment() ? "host" : "remote", url, init);
  } catch (failure) {
    publishHostEvent(hostUnavailableEvent, failure);
    throw failure;
  }
  publishHostEvent(hostAvailableEvent);
  return response;
}

export function authHeaders(): Record<string, string> {
  const profile = loadWorkspaceProfile();
  if (!profile) throw new Error("This device is not registered.");
  return { "X-Device-Id": profile.deviceId };
}

// The host's refusal of a workstation that is not paired or was removed; older hosts
// may say so in the error text alone.
function refusesRegistration(code: unknown, error: string): boolean {
  if (code !== undefined && code !== null) return String(code).toLowerCase() === "registration_invalid";
  const text = error.toLowerCase();
  return text.includes("registration") && ["invalid", "inactive", "revoked", "not authorized"].some((word) => text.includes(word));
}

export async function readApiResponse<T = unknown>(response: Response): Promise<T> {
  const body: unknown = await response.json();
  if (response.ok) return body as T;
  const record = typeof body === "object" && body !== null ? (body as Record<string, unknown>) : {};
  const error = record.error;
  const code = record.code;
  const message = error === undefined || error === null ? "Admin API request failed." : String(error);
  if (response.status === 403 && refusesRegistration(code, typeof error === "string" ? error : "")) {
    const refusal = typeof error === "string" ? error.trim() : "";
    raiseFrameEvent(registrationInvalidatedEvent, {
      message: refusal ? `${refusal} Please sign in again.` : "This device is no longer authorized. Please sign in again.",
    });
  }
  throw new ApiResponseError(message, code === undefined || code === null ? null : String(code));
}

// One record request: JSON in and out, through `apiFetch`, the path resolved at call time.
export async function apiRequest<T = unknown>(method: "GET" | "POST" | "PUT" | "DELETE", path: string, body?: unknown): Promise<T> {
  const url = resolveApiUrl(path);
  const init: RequestInit =
    method === "GET"
      ? { headers: authHeaders() }
      : { method, headers: { "Content-Type": "application/json", ...authHeaders() }, body: JSON.stringify(body ?? {}) };
  return readApiResponse<T>(await apiFetch(url, init));
}

// Truthy filter values become query parameters in the filter object's own order.
export function withQuery(path: string, filters: Record<string, unknown> = {}): string {
  const params = new URLSearchParams();
  for (const [name, value] of Object.entries(filters)) if (value) params.set(name, String(value));
  const query = params.toString();
  return query ? `${path}?${query}` : path;
}
