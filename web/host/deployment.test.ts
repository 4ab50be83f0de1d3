import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { invoke } from "../app/services/bridge.ts";
import { hostUnavailableEvent } from "../app/frame/frame-events.ts";
import { getRuntimeConfig, resolveCloudUrl, saveRuntimeConfig } from "../app/services/runtime-config.ts";
import { loadWorkspaceProfile, saveWorkspaceProfile, type WorkspaceProfile } from "../app/services/workspace-profile.ts";
import { abortCatalogSync } from "./catalog-sync.ts";
import { normalizeHostAddress, pairAsWorkstation, refreshSafetyPassword, setUpDeployment, startupConnect } from "./deployment.ts";
import { installFakeFetch, jsonResponse, recordWindowEvents, type FetchCall } from "./testing/fake-network.ts";

vi.mock("../app/services/bridge.ts", () => ({ invoke: vi.fn(), isDesktopShell: () => true }));

const runtimeKey = "marrowbeckfern.runtimeConfig";
const remoteOrigin = new URL(resolveCloudUrl("/")).origin;

function nativeCommands(lanUrl: string | null = null) {
  vi.mocked(invoke).mockImplementation(async (command: string, args?: Record<string, unknown>) => {
    if (command === "get_machine_id") return "mac-4C4C4544-0042";
    if (command === "get_device_name") return "Front Desk";
    if (command === "start_private_server") {
      return { running: true, lanAccess: args?.lanAccess === true, bindAddress: "127.0.0.1:3584", localUrl: "http://127.0.0.1:3584", lanUrl, dataDirectory: "/data" };
    }
    throw `unexpected command ${command}`;
  });
}

function hostProfile(changes: Partial<WorkspaceProfile> = {}): WorkspaceProfile {
  return saveWorkspaceProfile({ deploymentMode: "private", deviceId: "mac-host", companyName: "Harbour Office", ...changes });
}

function routes(table: Record<string, (call: FetchCall) => Response | Promise<Response>>) {
  return installFakeFetch((call) => {
    const route = table[call.url.pathname];
    return route ? route(call) : jsonResponse(404, { error: `No route for ${call.url.pathname}` });
  });
}

const paths = (calls: FetchCall[]) => calls.map((call) => `${call.method} ${call.url.origin}${call.url.pathname}`);

beforeEach(() => {
  localStorage.clear();
  vi.mocked(invoke).mockReset();
  nativeCommands();
});

afterEach(() => {
  abortCatalogSync();
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

describe("normalizeHostAddress", () => {
  it.each([
    ["192.168.1.20", "http://192.168.1.20:3584/"],
    ["  https://office-host.local  ", "https://office-host.local:3584/"],
    ["http://10.0.0.5:80", "http://10.0.0.5:3584/"],
    ["HTTPS://10.0.0.5:443/x", "https://10.0.0.5:3584/"],
    ["10.0.0.5:4000/some/path?q=1#top", "http://10.0.0.5:4000/"],
    ["[::1]", "http://[::1]:3584/"],
  ])("%j becomes %j", (typed, expected) => {
    expect(normalizeHostAddress(typed)).toBe(expected);
  });

  it.each(["", "   ", "http://", "front desk"])("refuses %j", (typed) => {
    expect(() => normalizeHostAddress(typed)).toThrow("Enter a valid Private host address.");
  });
});

describe("pairing as a workstation", () => {
  it("sends the device, version and pairing code without a device header, then stores a private runtime", async () => {
    const calls = routes({ "/api/private/pair": (call) => jsonResponse(200, { registration: { ...(call.json as object), status: "active" } }) });
    const answer = await pairAsWorkstation("10.0.0.9", "  K7PQ2MXD ");
    expect(calls[0].url.href).toBe("http://10.0.0.9:3584/api/private/pair");
    expect(calls[0].headers).toEqual({ "content-type": "application/json" });
    expect(Object.entries(calls[0].json as object)).toEqual([
      ["deviceId", "mac-4C4C4544-0042"],
      ["deviceName", "Front Desk"],
      ["platform", expect.any(String)],
      ["appVersion", "2.56.1"],
      ["pairingCode", "K7PQ2MXD"],
    ]);
    expect(answer.registration).toMatchObject({ deviceId: "mac-4C4C4544-0042", status: "active" });
    expect(getRuntimeConfig()).toEqual({ mode: "private", apiBaseUrl: "http://10.0.0.9:3584/", lanSharing: false });
  });

  it.each([
    [401, { error: "Private host is not activated." }],
    [403, { code: "pairing_code_invalid", error: "The pairing code is not valid." }],
  ])("shows the host's refusal (%i) and leaves the runtime configuration alone", async (status, body) => {
    routes({ "/api/private/pair": () => jsonResponse(status, body) });
    await expect(pairAsWorkstation("10.0.0.9", "WRONG123")).rejects.toThrow(body.error);
    expect(localStorage.getItem(runtimeKey)).toBeNull();
  });
});

describe("setUpDeployment", () => {
  it("sets this computer up as the host: starts it, pushes the profile, stores the runtime, syncs an incomplete catalog", async () => {
    const profile = { ...hostProfile(), companyName: "New Office" };
    localStorage.clear();
    const calls = routes({
      "/api/private/activate": () => jsonResponse(200, {}),
      "/api/private/catalog-status": () => jsonResponse(200, { ready: false }),
      "/api/app/private-bootstrap": () => jsonResponse(200, { banks: [], templates: [] }),
    });
    await expect(setUpDeployment(profile, "   ")).resolves.toBe(profile);
    expect(invoke).toHaveBeenCalledWith("start_private_server", { lanAccess: false });
    expect(calls[0].json).toEqual({ registration: profile });
    expect(getRuntimeConfig()).toEqual({ mode: "private", apiBaseUrl: "http://127.0.0.1:3584/", lanSharing: false });
    await vi.waitUntil(() => calls.some((call) => call.url.pathname === "/api/app/private-bootstrap"));
    expect(paths(calls).slice(0, 3)).toEqual([
      "POST http://127.0.0.1:3584/api/private/activate",
      "GET http://127.0.0.1:3584/api/private/catalog-status",
      "POST http://127.0.0.1:3584/api/private/activate",
    ]);
  });

  it("sets up a cloud workspace once the remote service answers, storing its root", async () => {
    const calls = routes({});
    const profile = { ...hostProfile(), deploymentMode: "cloud" as const };
    await setUpDeployment(profile);
    expect(paths(calls)).toEqual([`GET ${remoteOrigin}/`]);
    expect(invoke).not.toHaveBeenCalled();
    expect(getRuntimeConfig()).toEqual({ mode: "cloud", apiBaseUrl: `${remoteOrigin}/`, lanSharing: false });
  });

  it.each([
    ["a cloud workspace", () => setUpDeployment({ ...hostProfile(), deploymentMode: "cloud" as const }), "Could not reach the remote service at"],
    ["pairing", () => pairAsWorkstation("10.0.0.5", "K7PQ2MXD"), "Could not reach the Private host at 10.0.0.5:3584. Check the address and that the host is running."],
  ])("offline, %s fails naming what could not be reached and stores nothing", async (_, setUp, text) => {
    installFakeFetch(() => Promise.reject(new TypeError("Load failed")));
    const before = getRuntimeConfig();
    await expect(setUp()).rejects.toThrow(text);
    expect(getRuntimeConfig()).toEqual(before);
  });
});

describe("startupConnect", () => {
  it("on a workstation only validates: no host start, no catalog status", async () => {
    hostProfile({ deviceId: "ws-1" });
    saveRuntimeConfig({ mode: "private", apiBaseUrl: "http://10.0.0.9:3584/", lanSharing: false });
    const calls = routes({ "/api/app/validate": () => jsonResponse(200, { registration: { deviceId: "ws-1" }, valid: true }) });
    await expect(startupConnect()).resolves.toEqual({ registration: { deviceId: "ws-1" }, valid: true });
    expect(invoke).not.toHaveBeenCalled();
    expect(paths(calls)).toEqual(["GET http://10.0.0.9:3584/api/app/validate"]);
    expect(calls[0].headers).toEqual({ "x-device-id": "ws-1" });
  });

  it("on the host with a ready catalog: host start with the stored sharing, validation, status and nothing more", async () => {
    hostProfile();
    saveRuntimeConfig({ mode: "private", apiBaseUrl: "http://127.0.0.1:3584/", lanSharing: true });
    const registration = { deploymentMode: "private", deviceId: "mac-host", companyAddress: "1 Quay Road", safetyPasswordVerifier: "v" };
    const calls = routes({
      "/api/app/validate": () => jsonResponse(200, { registration, valid: true }),
      "/api/private/catalog-status": () => jsonResponse(200, { ready: true }),
    });
    await startupConnect();
    expect(vi.mocked(invoke).mock.calls).toEqual([["start_private_server", { lanAccess: true }]]);
    expect(paths(calls)).toEqual(["GET http://127.0.0.1:3584/api/app/validate", "GET http://127.0.0.1:3584/api/private/catalog-status"]);
    expect(loadWorkspaceProfile()).toMatchObject({ companyAddress: "1 Quay Road", safetyPasswordVerifier: "v" });
  });

  it("fails when the validation has no answer within 5,000 ms, and reports the host as unavailable", async () => {
    vi.useFakeTimers();
    hostProfile({ deviceId: "ws-1" });
    saveRuntimeConfig({ mode: "private", apiBaseUrl: "http://10.0.0.9:3584/", lanSharing: false });
    const events = recordWindowEvents(hostUnavailableEvent);
    routes({
      "/api/app/validate": (call) => new Promise((_resolve, reject) => call.signal!.addEventListener("abort", () => reject(call.signal!.reason))),
    });
    const check = startupConnect().catch((error: unknown) => error);
    await vi.advanceTimersByTimeAsync(4_999);
    expect(events).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(await check).toBeInstanceOf(Error);
    expect(events).toHaveLength(1);
  });
});

describe("refreshSafetyPassword", () => {
  function onHost(changes: Partial<WorkspaceProfile> = {}) {
    const profile = hostProfile({ safetyPasswordRequired: false, safetyPasswordVerifier: null, ...changes });
    saveRuntimeConfig({ mode: "private", apiBaseUrl: "http://127.0.0.1:3584/", lanSharing: false });
    return profile;
  }

  it.each([
    ["a workstation", () => { hostProfile({ deviceId: "ws-1" }); saveRuntimeConfig({ mode: "private", apiBaseUrl: "http://10.0.0.9:3584/", lanSharing: false }); }],
    ["a cloud workspace", () => hostProfile({ deploymentMode: "cloud" })],
  ])("on %s sends nothing", async (_label, arrange) => {
    arrange();
    const calls = routes({});
    await expect(refreshSafetyPassword()).resolves.toEqual({ valid: true });
    expect(calls).toEqual([]);
  });

  it("sends no set-up when the office's setting is the stored one", async () => {
    onHost({ safetyPasswordRequired: true, safetyPasswordVerifier: "pbkdf2_sha256$1$s$h" });
    const calls = routes({ "/api/app/validate-private-host": () => jsonResponse(200, { safetyPasswordRequired: true, safetyPasswordVerifier: "pbkdf2_sha256$1$s$h" }) });
    await refreshSafetyPassword();
    expect(paths(calls)).toEqual([`GET ${remoteOrigin}/api/app/validate-private-host`]);
  });

  it("brings a changed verifier to the host with one set-up, keeping company details stored meanwhile", async () => {
    onHost();
    const calls = routes({
      "/api/app/validate-private-host": () => {
        saveWorkspaceProfile({ ...loadWorkspaceProfile(), companyAddress: "2 New Street" });
        return jsonResponse(200, { safetyPasswordRequired: true, safetyPasswordVerifier: "pbkdf2_sha256$9$s$new" });
      },
      "/api/private/activate": () => jsonResponse(200, {}),
    });
    const answer = await refreshSafetyPassword();
    expect(paths(calls)[1]).toBe("POST http://127.0.0.1:3584/api/private/activate");
    expect(calls[1].json).toEqual({
      registration: expect.objectContaining({ companyAddress: "2 New Street", safetyPasswordRequired: true, safetyPasswordVerifier: "pbkdf2_sha256$9$s$new" }),
    });
    expect(loadWorkspaceProfile()).toEqual(answer.registration);
    expect(answer.registration).toMatchObject({ companyAddress: "2 New Street", safetyPasswordVerifier: "pbkdf2_sha256$9$s$new" });
  });

  it.each([
    { safetyPasswordRequired: "true", safetyPasswordVerifier: null },
    { safetyPasswordRequired: true, safetyPasswordVerifier: 12 },
    { safetyPasswordRequired: true },
    [true, "pbkdf2_sha256$9$s$new"],
  ])("ignores a malformed setting %j: nothing pushed, nothing stored", async (setting) => {
    const before = onHost();
    const calls = routes({ "/api/app/validate-private-host": () => jsonResponse(200, setting) });
    await expect(refreshSafetyPassword()).rejects.toThrow("The safety-password setting from the remote service is not valid.");
    expect(calls).toHaveLength(1);
    expect(loadWorkspaceProfile()).toEqual(before);
  });

  it("brings nothing back after a logout during the request", async () => {
    onHost();
    const calls = routes({
      "/api/app/validate-private-host": () => {
        localStorage.clear();
        return jsonResponse(200, { safetyPasswordRequired: true, safetyPasswordVerifier: "pbkdf2_sha256$9$s$new" });
      },
    });
    await expect(refreshSafetyPassword()).resolves.toEqual({ valid: true });
    expect(calls).toHaveLength(1);
    expect(loadWorkspaceProfile()).toBeUndefined();
  });
});
