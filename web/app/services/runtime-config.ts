// Where this front end's records live: the remote service ("cloud") or a
// Private host ("private"). Read afresh and validated on every call.
import { cloudApiBaseUrl } from "../frame/app-info.ts";

export const runtimeConfigKey = "marrowbeckfern.runtimeConfig";
export const deploymentModes = ["cloud", "private"] as const;
export type DeploymentMode = (typeof deploymentModes)[number];

export interface RuntimeConfig {
  mode: DeploymentMode;
  apiBaseUrl: string;
  lanSharing: boolean;
}

export function normalizeDeploymentMode(value: unknown): DeploymentMode | undefined {
  if (value === "office-hybrid") return "private";
  if (value === "cloud" || value === "private") return value;
  return undefined;
}

export function normalizeBaseUrl(value: unknown): string | undefined {
  if (typeof value !== "string") return undefined;
  const trimmed = value.trim();
  if (!trimmed) return undefined;
  let url: URL;
  try {
    url = new URL(trimmed);
  } catch {
    return undefined;
  }
  if (url.protocol !== "http:" && url.protocol !== "https:") return undefined;
  return url.href;
}

export function defaultRuntimeConfig(): RuntimeConfig {
  return {
    mode: "cloud",
    apiBaseUrl: normalizeBaseUrl(cloudApiBaseUrl) ?? cloudApiBaseUrl,
    lanSharing: false,
  };
}

export function loadStoredRuntimeConfig(): RuntimeConfig | undefined {
  const text = localStorage.getItem(runtimeConfigKey);
  if (!text) return undefined;
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return undefined;
  }
  const record = typeof parsed === "object" && parsed !== null ? (parsed as Record<string, unknown>) : {};
  const apiBaseUrl = normalizeBaseUrl(record.apiBaseUrl);
  const mode = normalizeDeploymentMode(record.mode);
  if (!apiBaseUrl || !mode) return undefined;
  return { mode, apiBaseUrl, lanSharing: record.lanSharing === true };
}

export function getRuntimeConfig(): RuntimeConfig {
  return loadStoredRuntimeConfig() ?? defaultRuntimeConfig();
}

export function saveRuntimeConfig(config: { mode: unknown; apiBaseUrl: unknown; lanSharing?: unknown }): RuntimeConfig {
  const apiBaseUrl = normalizeBaseUrl(config.apiBaseUrl);
  if ((config.mode !== "cloud" && config.mode !== "private") || !apiBaseUrl) {
    throw new Error("Invalid TOLVANE runtime configuration.");
  }
  const stored: RuntimeConfig = { mode: config.mode, apiBaseUrl, lanSharing: config.lanSharing === true };
  localStorage.setItem(runtimeConfigKey, JSON.stringify(stored));
  return stored;
}

export function isPrivateLocal(config: RuntimeConfig = getRuntimeConfig()): boolean {
  if (config.mode !== "private") return false;
  try {
    const { hostname } = new URL(config.apiBaseUrl);
    return hostname === "127.0.0.1" || hostname === "localhost";
  } catch {
    return false;
  }
}

export function saveLanSharing(lanSharing: boolean): RuntimeConfig {
  return saveRuntimeConfig({ ...getRuntimeConfig(), lanSharing });
}

export function clearRuntimeConfig(): void {
  localStorage.removeItem(runtimeConfigKey);
}

export function resolveApiUrl(path: string): string {
  return new URL(path, getRuntimeConfig().apiBaseUrl).href;
}

export function resolveCloudUrl(path: string): string {
  return new URL(path, cloudApiBaseUrl).href;
}
