// Puts this computer into its deployment (Private host, paired workstation or cloud) and
// reconnects it at every start.
import { getRuntimeConfig, isPrivateLocal, resolveApiUrl, resolveCloudUrl, saveRuntimeConfig } from "../app/services/runtime-config.ts";
import { platformName, resolveDeviceId, resolveDeviceName } from "../app/services/device-identity.ts";
import { loadWorkspaceProfile, saveWorkspaceProfile, type WorkspaceProfile } from "../app/services/workspace-profile.ts";
import { apiFetch, appVersion, authHeaders, readApiResponse } from "./api-client.ts";
import { fetchCatalogStatus, pushHostSetup, startCatalogSync } from "./catalog-sync.ts";
import { ensurePrivateHostRunning } from "./native-host.ts";
import { fetchFrom } from "./reach.ts";

export const privateHostPort = 3584;
export const validateTimeoutMs = 5_000;

export interface ValidationAnswer {
  registration: unknown;
  valid?: boolean;
}

export function normalizeHostAddress(text: string): string {
  const trimmed = text.trim();
  const address = /^https?:\/\//i.test(trimmed) ? trimmed : `http://${trimmed}`;
  let url: URL;
  try {
    url = new URL(address);
  } catch {
    throw new Error("Enter a valid Private host address.");
  }
  // URL parsing drops a scheme's default port, so an explicit 80 or 443 counts as none.
  if (!url.port) url.port = String(privateHostPort);
  url.pathname = "/";
  url.search = "";
  url.hash = "";
  return url.href;
}

export async function pairAsWorkstation(address: string, pairingCode: string): Promise<{ registration: unknown }> {
  const deviceId = await resolveDeviceId();
  const deviceName = await resolveDeviceName();
  const host = normalizeHostAddress(address);
  const response = await fetchFrom("host", new URL("/api/private/pair", host).href, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ deviceId, deviceName, platform: platformName(), appVersion, pairingCode: pairingCode.trim().toUpperCase() }),
  });
  const answer = await readApiResponse<{ registration: unknown }>(response);
  saveRuntimeConfig({ mode: "private", apiBaseUrl: host, lanSharing: false });
  return answer;
}

// Starts the catalog sync in the background when the host's catalog is incomplete; the
// sync reports its own failure through its events.
async function repairCatalog(hostAddress: string, profile: WorkspaceProfile): Promise<void> {
  if (!(await fetchCatalogStatus(hostAddress, profile))) startCatalogSync(hostAddress, profile).catch(() => {});
}

// Settings' Refresh: on the host computer, a catalog that is not ready is fetched again.
export async function retryCatalogSync(): Promise<void> {
  const profile = loadWorkspaceProfile();
  const config = getRuntimeConfig();
  if (profile?.deploymentMode !== "private" || !isPrivateLocal(config)) return;
  await repairCatalog(config.apiBaseUrl, profile);
}

export async function setUpAsHost(profile: WorkspaceProfile): Promise<void> {
  const status = await ensurePrivateHostRunning();
  const localUrl = status.localUrl!;
  await pushHostSetup(localUrl, profile);
  saveRuntimeConfig({ mode: "private", apiBaseUrl: localUrl, lanSharing: status.lanAccess });
  await repairCatalog(localUrl, profile);
}

// With a host address (not blank) this computer pairs with that Private host; otherwise
// it becomes the Private host or a cloud workspace, as the profile's deployment says.
export async function setUpDeployment(profile: WorkspaceProfile, hostAddress?: string, pairingCode = ""): Promise<unknown> {
  if (hostAddress && hostAddress.trim()) return (await pairAsWorkstation(hostAddress, pairingCode)).registration;
  if (profile.deploymentMode === "private") {
    await setUpAsHost(profile);
    return profile;
  }
  // A cloud workspace works only while the remote service answers (with anything at all).
  await fetchFrom("remote", resolveCloudUrl("/"));
  saveRuntimeConfig({ mode: "cloud", apiBaseUrl: resolveCloudUrl("/"), lanSharing: false });
  return profile;
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null;
}

function sameWorkspace(a: WorkspaceProfile | undefined, b: WorkspaceProfile): boolean {
  return a !== undefined && a.deviceId === b.deviceId && a.deploymentMode === b.deploymentMode;
}

export async function startupConnect(): Promise<ValidationAnswer> {
  const profile = loadWorkspaceProfile();
  const onHost = profile?.deploymentMode === "private" && isPrivateLocal(getRuntimeConfig());
  const localUrl = onHost ? (await ensurePrivateHostRunning()).localUrl! : null;

  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(new Error("The workspace check got no answer within 5 seconds.")), validateTimeoutMs);
  let answer: ValidationAnswer;
  try {
    const response = await apiFetch(resolveApiUrl("/api/app/validate"), { headers: authHeaders(), signal: controller.signal });
    answer = await readApiResponse<ValidationAnswer>(response);
  } finally {
    clearTimeout(timer);
  }

  if (localUrl && profile) {
    // Stored before the sync starts, so its pushes carry the host's current profile.
    const stillStored = isRecord(answer.registration) && sameWorkspace(loadWorkspaceProfile(), profile);
    const registration = stillStored ? saveWorkspaceProfile(answer.registration) : profile;
    await repairCatalog(localUrl, registration);
  }
  return answer;
}

function isSafetyPasswordSetting(value: unknown): value is Pick<WorkspaceProfile, "safetyPasswordRequired" | "safetyPasswordVerifier"> {
  if (!isRecord(value)) return false;
  const { safetyPasswordRequired, safetyPasswordVerifier } = value;
  return typeof safetyPasswordRequired === "boolean" && (typeof safetyPasswordVerifier === "string" || safetyPasswordVerifier === null);
}

// Brings the office's safety-password setting from the remote service to this host. The
// stored profile is read again after each wait, so neither the push nor the store brings
// back company details changed meanwhile, and nothing comes back after a logout.
export async function refreshSafetyPassword(): Promise<{ valid: true; registration?: WorkspaceProfile }> {
  const profile = loadWorkspaceProfile();
  const config = getRuntimeConfig();
  if (!profile || profile.deploymentMode !== "private" || !isPrivateLocal(config)) return { valid: true };

  const response = await fetchFrom("remote", resolveCloudUrl("/api/app/validate-private-host"), { headers: authHeaders() });
  const setting = await readApiResponse(response);
  if (!isSafetyPasswordSetting(setting)) throw new Error("The safety-password setting from the remote service is not valid.");
  const { safetyPasswordRequired, safetyPasswordVerifier } = setting;

  const current = loadWorkspaceProfile();
  if (!current || !sameWorkspace(current, profile)) return { valid: true };
  if (current.safetyPasswordRequired === safetyPasswordRequired && current.safetyPasswordVerifier === safetyPasswordVerifier) {
    return { valid: true, registration: current };
  }
  await pushHostSetup(config.apiBaseUrl, { ...current, safetyPasswordRequired, safetyPasswordVerifier });
  const afterPush = loadWorkspaceProfile();
  if (!afterPush || !sameWorkspace(afterPush, profile)) return { valid: true };
  const registration = saveWorkspaceProfile({ ...afterPush, safetyPasswordRequired, safetyPasswordVerifier });
  return { valid: true, registration };
}
