// This computer's id and display name: from the desktop shell when it runs
// there, else what was stored before, else a fallback that is then stored.
import { invoke, isDesktopShell } from "./bridge.ts";

export const deviceIdKey = "marrowbeckfern.deviceId";
export const deviceNameKey = "marrowbeckfern.deviceName";

async function nativeText(command: string, failure: string): Promise<string | undefined> {
  if (!isDesktopShell()) return undefined;
  try {
    const answer = await invoke(command);
    if (typeof answer !== "string") throw new Error(`${command} answered no text.`);
    return answer.trim();
  } catch (error) {
    console.error(failure, error);
    return undefined;
  }
}

export async function nativeMachineId(): Promise<string | undefined> {
  const id = await nativeText("get_machine_id", "Failed to resolve native machine id.");
  return id !== undefined && id.length >= 8 ? id : undefined;
}

export async function nativeDeviceName(): Promise<string | undefined> {
  const name = await nativeText("get_device_name", "Failed to resolve native device name.");
  return name ? name : undefined;
}

function newDeviceId(): string {
  if (typeof crypto !== "undefined" && typeof crypto.randomUUID === "function") return crypto.randomUUID();
  return `device-${Date.now().toString(16)}`;
}

export async function resolveDeviceId(): Promise<string> {
  const native = await nativeMachineId();
  if (native) {
    localStorage.setItem(deviceIdKey, native);
    return native;
  }
  const stored = localStorage.getItem(deviceIdKey);
  if (stored) return stored;
  const id = newDeviceId();
  localStorage.setItem(deviceIdKey, id);
  return id;
}

export async function resolveDeviceName(): Promise<string> {
  const native = await nativeDeviceName();
  if (native) {
    localStorage.setItem(deviceNameKey, native);
    return native;
  }
  const stored = localStorage.getItem(deviceNameKey)?.trim();
  if (stored) return stored;
  const platform = platformName();
  const name = platform === "Unknown platform" ? "Office workstation" : platform;
  localStorage.setItem(deviceNameKey, name);
  return name;
}

export function platformName(): string {
  if (typeof navigator === "undefined") return "Unknown platform";
  const hinted = (navigator as { userAgentData?: { platform?: unknown } }).userAgentData?.platform;
  if (typeof hinted === "string" && hinted) return hinted;
  if (navigator.platform) return navigator.platform;
  return "Unknown platform";
}
