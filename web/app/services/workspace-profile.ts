// The local copy of the workspace record the serving side keeps for this
// computer. Every read validates and normalises what storage holds.
import { clearRuntimeConfig } from "./runtime-config.ts";
import { normalizeAppType, type AppType } from "../frame/navigation.ts";

export const workspaceProfileKey = "marrowbeckfern.registration";

export interface WorkspaceProfile {
  deploymentMode: "cloud" | "private";
  appType: AppType;
  accountId: string;
  deviceId: string;
  deviceName: string;
  platform: string;
  appVersion: string;
  accountName: string;
  accountEmail: string;
  companyName: string;
  companyAddress: string;
  companyLogoUrl: string;
  safetyPasswordRequired: boolean;
  safetyPasswordVerifier: string | null;
  registeredAt: string;
  lastSeenAt: string | null;
}

// Members kept as given unless missing or null, in the order they are written.
const textMembers = [
  "accountId",
  "deviceId",
  "deviceName",
  "platform",
  "appVersion",
  "accountName",
  "accountEmail",
  "companyName",
  "companyAddress",
  "companyLogoUrl",
] as const;

function given<T>(value: unknown, fallback: T): T {
  return value === undefined || value === null ? fallback : (value as T);
}

export function normalizeWorkspaceProfile(value: unknown): WorkspaceProfile {
  const record = typeof value === "object" && value !== null ? (value as Record<string, unknown>) : {};
  const mode = record.deploymentMode;
  const profile: Record<string, unknown> = {
    deploymentMode: mode === "private" || mode === "office-hybrid" ? "private" : "cloud",
    appType: normalizeAppType(record.appType),
  };
  for (const member of textMembers) profile[member] = given(record[member], "");
  profile.safetyPasswordRequired = given(record.safetyPasswordRequired, false);
  profile.safetyPasswordVerifier = given(record.safetyPasswordVerifier, null);
  profile.registeredAt = given(record.registeredAt, "");
  profile.lastSeenAt = given(record.lastSeenAt, null);
  return profile as unknown as WorkspaceProfile;
}

export function loadWorkspaceProfile(): WorkspaceProfile | undefined {
  const text = localStorage.getItem(workspaceProfileKey);
  if (!text) return undefined;
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    parsed = null;
  }
  if (parsed === null) {
    localStorage.removeItem(workspaceProfileKey);
    return undefined;
  }
  return normalizeWorkspaceProfile(parsed);
}

export function saveWorkspaceProfile(value: unknown): WorkspaceProfile {
  const profile = normalizeWorkspaceProfile(value);
  localStorage.setItem(workspaceProfileKey, JSON.stringify(profile));
  return profile;
}

export function clearWorkspaceProfile(): void {
  localStorage.removeItem(workspaceProfileKey);
  clearRuntimeConfig();
}
