import { beforeEach, describe, expect, it } from "vitest";
import { runtimeConfigKey } from "./runtime-config.ts";
import { deviceIdKey, deviceNameKey } from "./device-identity.ts";
import {
  clearWorkspaceProfile,
  loadWorkspaceProfile,
  normalizeWorkspaceProfile,
  saveWorkspaceProfile,
  workspaceProfileKey,
} from "./workspace-profile.ts";

const defaults = {
  deploymentMode: "cloud",
  appType: "REAL_ESTATE",
  accountId: "",
  deviceId: "",
  deviceName: "",
  platform: "",
  appVersion: "",
  accountName: "",
  accountEmail: "",
  companyName: "",
  companyAddress: "",
  companyLogoUrl: "",
  safetyPasswordRequired: false,
  safetyPasswordVerifier: null,
  registeredAt: "",
  lastSeenAt: null,
};

beforeEach(() => localStorage.clear());

describe("normalizeWorkspaceProfile", () => {
  it.each([
    [{ deploymentMode: "office-hybrid" }, { deploymentMode: "private" }],
    [{ deploymentMode: "Private" }, { deploymentMode: "cloud" }],
    [{ appType: "general" }, { appType: "REAL_ESTATE" }],
    [{ appType: "GENERAL" }, { appType: "GENERAL" }],
    [{ companyName: 7, lastSeenAt: "2025-01-02T03:04:05+00:00" }, { companyName: 7, lastSeenAt: "2025-01-02T03:04:05+00:00" }],
    [{ companyName: null, safetyPasswordRequired: null }, {}],
    [{ safetyPasswordRequired: true, safetyPasswordVerifier: "v1$abc" }, { safetyPasswordRequired: true, safetyPasswordVerifier: "v1$abc" }],
  ])("maps %j", (given, changes) => {
    expect(normalizeWorkspaceProfile(given)).toEqual({ ...defaults, ...changes });
  });

  it("keeps only the known members, in the order they are written", () => {
    const profile = normalizeWorkspaceProfile({ status: "active", lastSeenAt: null, deviceId: "mac-1", deploymentMode: "private" });
    expect(Object.keys(profile)).toEqual(Object.keys(defaults));
    expect(profile).not.toHaveProperty("status");
  });
});

describe("the stored profile", () => {
  it("stores the normalised record as compact JSON", () => {
    const stored = saveWorkspaceProfile({ deviceId: "mac-42", appType: "GENERAL", extra: 1 });
    expect(localStorage.getItem(workspaceProfileKey)).toBe(JSON.stringify(stored));
    expect(loadWorkspaceProfile()).toEqual({ ...defaults, deviceId: "mac-42", appType: "GENERAL" });
  });

  it.each([["not json"], ["null"]])("removes an unreadable entry %j", (text) => {
    localStorage.setItem(workspaceProfileKey, text);
    expect(loadWorkspaceProfile()).toBeUndefined();
    expect(localStorage.getItem(workspaceProfileKey)).toBeNull();
  });

  it("reads a stored JSON number as a profile of defaults without rewriting it", () => {
    localStorage.setItem(workspaceProfileKey, "12");
    expect(loadWorkspaceProfile()).toEqual(defaults);
    expect(localStorage.getItem(workspaceProfileKey)).toBe("12");
  });

  it("signing out removes the profile and runtime configuration but keeps the device identity", () => {
    saveWorkspaceProfile({ deviceId: "mac-1" });
    localStorage.setItem(runtimeConfigKey, '{"mode":"cloud","apiBaseUrl":"https://x.example/","lanSharing":false}');
    localStorage.setItem(deviceIdKey, "mac-1");
    localStorage.setItem(deviceNameKey, "Front desk");
    clearWorkspaceProfile();
    expect(localStorage.getItem(workspaceProfileKey)).toBeNull();
    expect(localStorage.getItem(runtimeConfigKey)).toBeNull();
    expect(localStorage.getItem(deviceIdKey)).toBe("mac-1");
    expect(localStorage.getItem(deviceNameKey)).toBe("Front desk");
  });
});
