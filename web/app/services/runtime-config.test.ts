import { beforeEach, describe, expect, it } from "vitest";
import { cloudApiBaseUrl } from "../frame/app-info.ts";
import {
  clearRuntimeConfig,
  getRuntimeConfig,
  isPrivateLocal,
  loadStoredRuntimeConfig,
  normalizeBaseUrl,
  normalizeDeploymentMode,
  resolveApiUrl,
  resolveCloudUrl,
  runtimeConfigKey,
  saveLanSharing,
  saveRuntimeConfig,
} from "./runtime-config.ts";

const cloudDefault = { mode: "cloud", apiBaseUrl: new URL(cloudApiBaseUrl).href, lanSharing: false };

beforeEach(() => localStorage.clear());

describe("normalisers", () => {
  it.each([
    ["office-hybrid", "private"],
    ["private", "private"],
    ["cloud", "cloud"],
    ["Private", undefined],
    ["hybrid", undefined],
    [1, undefined],
    [undefined, undefined],
  ])("deployment mode %j gives %j", (value, expected) => {
    expect(normalizeDeploymentMode(value)).toBe(expected);
  });

  it.each([
    ["HTTP://127.0.0.1:3584", "http://127.0.0.1:3584/"],
    ["  https://Example.COM:443/a?b#c ", "https://example.com/a?b#c"],
    ["http://10.0.0.5:80", "http://10.0.0.5/"],
    ["192.168.1.20:3584", undefined],
    ["ftp://10.0.0.5/", undefined],
    ["   ", undefined],
    [42, undefined],
  ])("base URL %j gives %j", (value, expected) => {
    expect(normalizeBaseUrl(value)).toBe(expected);
  });
});

describe("reading the stored configuration", () => {
  it.each([
    ["nothing stored", null],
    ["empty text", ""],
    ["text that is not JSON", "{mode:"],
    ["an unknown mode", JSON.stringify({ mode: "hybrid", apiBaseUrl: "http://10.0.0.5:3584", lanSharing: true })],
    ["an ftp base", JSON.stringify({ mode: "private", apiBaseUrl: "ftp://10.0.0.5", lanSharing: true })],
    ["a blank base", JSON.stringify({ mode: "private", apiBaseUrl: " ", lanSharing: true })],
    ["a JSON array", "[1,2]"],
  ])("%s falls back to the whole default and leaves storage alone", (_, stored) => {
    if (stored !== null) localStorage.setItem(runtimeConfigKey, stored);
    expect(loadStoredRuntimeConfig()).toBeUndefined();
    expect(getRuntimeConfig()).toEqual(cloudDefault);
    expect(isPrivateLocal()).toBe(false);
    expect(localStorage.getItem(runtimeConfigKey)).toBe(stored);
  });

  it("reads the legacy mode as private without rewriting the entry", () => {
    const stored = JSON.stringify({ mode: "office-hybrid", apiBaseUrl: "http://127.0.0.1:3584", lanSharing: true });
    localStorage.setItem(runtimeConfigKey, stored);
    expect(getRuntimeConfig()).toEqual({ mode: "private", apiBaseUrl: "http://127.0.0.1:3584/", lanSharing: true });
    expect(isPrivateLocal()).toBe(true);
    expect(localStorage.getItem(runtimeConfigKey)).toBe(stored);
  });

  it.each([["true"], [1], [null]])("takes LAN sharing stored as %j for false", (flag) => {
    localStorage.setItem(runtimeConfigKey, JSON.stringify({ mode: "private", apiBaseUrl: "http://10.0.0.5:3584", lanSharing: flag }));
    expect(getRuntimeConfig().lanSharing).toBe(false);
  });
});

describe("saving", () => {
  it("stores the normalised record with its members in order", () => {
    const saved = saveRuntimeConfig({ mode: "private", apiBaseUrl: "  http://10.0.0.5:3584  ", lanSharing: "yes" });
    expect(saved).toEqual({ mode: "private", apiBaseUrl: "http://10.0.0.5:3584/", lanSharing: false });
    expect(localStorage.getItem(runtimeConfigKey)).toBe(
      '{"mode":"private","apiBaseUrl":"http://10.0.0.5:3584/","lanSharing":false}',
    );
  });

  it.each([
    [{ mode: "office-hybrid", apiBaseUrl: "http://10.0.0.5:3584" }],
    [{ mode: "private", apiBaseUrl: "10.0.0.5:3584" }],
    [{ mode: "cloud", apiBaseUrl: "" }],
  ])("refuses %j and stores nothing", (config) => {
    localStorage.setItem(runtimeConfigKey, "before");
    expect(() => saveRuntimeConfig(config)).toThrow("Invalid TOLVANE runtime configuration.");
    expect(localStorage.getItem(runtimeConfigKey)).toBe("before");
  });

  it("writes the default record first when LAN sharing changes with nothing stored", () => {
    expect(saveLanSharing(true)).toEqual({ ...cloudDefault, lanSharing: true });
    expect(JSON.parse(localStorage.getItem(runtimeConfigKey)!)).toEqual({ ...cloudDefault, lanSharing: true });
  });

  it("is seen by the next read and forgotten after clearing", () => {
    saveRuntimeConfig({ mode: "private", apiBaseUrl: "http://10.0.0.7:3584/some/where/", lanSharing: false });
    expect(resolveApiUrl("/api/app/banks")).toBe("http://10.0.0.7:3584/api/app/banks");
    clearRuntimeConfig();
    expect(resolveApiUrl("/api/app/banks")).toBe(new URL("/api/app/banks", cloudApiBaseUrl).href);
  });
});

describe("isPrivateLocal", () => {
  it.each([
    ["private", "http://localhost:3584/", true],
    ["private", "http://127.0.0.1:3584/", true],
    ["private", "http://127.0.0.2:3584/", false],
    ["cloud", "http://localhost:3584/", false],
    ["private", "not a url", false],
  ] as const)("%s at %s is %s", (mode, apiBaseUrl, expected) => {
    expect(isPrivateLocal({ mode, apiBaseUrl, lanSharing: false })).toBe(expected);
  });
});

describe("resolving URLs", () => {
  it.each([
    ["https://10.0.0.9/app/", "/api/app/validate", "https://10.0.0.9/api/app/validate"],
    ["https://10.0.0.9/app/", "/", "https://10.0.0.9/"],
    ["https://10.0.0.9/app/", "/api/app/cheque-templates?bankId=a%20b", "https://10.0.0.9/api/app/cheque-templates?bankId=a%20b"],
    ["https://10.0.0.9/a/b", "c", "https://10.0.0.9/a/c"],
    ["https://10.0.0.9/a/b/", "c", "https://10.0.0.9/a/b/c"],
    ["https://10.0.0.9/a/", "//other.example/x", "https://other.example/x"],
    ["https://10.0.0.9/a/", "http://elsewhere/y", "http://elsewhere/y"],
  ])("against %s, %s resolves to %s", (base, path, expected) => {
    saveRuntimeConfig({ mode: "cloud", apiBaseUrl: base, lanSharing: false });
    expect(resolveApiUrl(path)).toBe(expected);
  });

  it("resolves cloud paths against the built-in address whatever is stored", () => {
    saveRuntimeConfig({ mode: "private", apiBaseUrl: "http://10.0.0.5:3584", lanSharing: false });
    expect(resolveCloudUrl("/api/app/private-bootstrap")).toBe(new URL("/api/app/private-bootstrap", cloudApiBaseUrl).href);
  });
});
