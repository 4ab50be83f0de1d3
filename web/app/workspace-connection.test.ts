import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { hostAvailableEvent, hostUnavailableEvent, registrationInvalidatedEvent } from "./frame-events.ts";
import { saveRuntimeConfig } from "./runtime-config.ts";
import { answer, installFakeShell, refuse, removeFakeShell } from "./test-support/fake-shell.ts";
import { ensurePrivateHostRunning, readApiResponse, startupConnect } from "./workspace-connection.ts";
import { saveWorkspaceProfile } from "./workspace-profile.ts";

const running = { running: true, lanAccess: false, bindAddress: "127.0.0.1:3584", localUrl: "http://127.0.0.1:3584", lanUrl: null, dataDirectory: "/data" };

let listening = new AbortController();

function recordEvents() {
  const seen: { name: string; detail: unknown }[] = [];
  for (const name of [hostUnavailableEvent, hostAvailableEvent, registrationInvalidatedEvent]) {
    window.addEventListener(name, (event) => seen.push({ name, detail: (event as CustomEvent).detail }), {
      signal: listening.signal,
    });
  }
  return seen;
}

const json = (status: number, body: unknown) =>
  new Response(JSON.stringify(body), { status, headers: { "Content-Type": "application/json" } });

beforeEach(() => localStorage.clear());
afterEach(() => {
  listening.abort();
  listening = new AbortController();
  removeFakeShell();
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

describe("startupConnect", () => {
  it("on the host computer starts the host with the stored LAN flag, then validates with the device header", async () => {
    saveWorkspaceProfile({ deploymentMode: "private", deviceId: "mac-HOST0001" });
    saveRuntimeConfig({ mode: "private", apiBaseUrl: "http://127.0.0.1:3584", lanSharing: true });
    const shell = installFakeShell(() => answer(running));
    const fetchMock = vi.fn(async () => json(200, { registration: { deviceId: "mac-HOST0001" }, valid: true }));
    vi.stubGlobal("fetch", fetchMock);

    await expect(startupConnect()).resolves.toEqual({ registration: { deviceId: "mac-HOST0001" }, valid: true });
    expect(shell.calls).toEqual([{ command: "start_private_server", args: { lanAccess: true } }]);
    const [url, init] = fetchMock.mock.calls[0] as unknown as [string, RequestInit];
    expect(url).toBe("http://127.0.0.1:3584/api/app/validate");
    expect((init.headers as Record<string, string>)["X-Device-Id"]).toBe("mac-HOST0001");
  });

  it("on a workstation never starts a host", async () => {
    saveWorkspaceProfile({ deploymentMode: "private", deviceId: "ws-1" });
    saveRuntimeConfig({ mode: "private", apiBaseUrl: "http://10.0.0.5:3584", lanSharing: false });
    const shell = installFakeShell(() => answer(running));
    vi.stubGlobal("fetch", vi.fn(async () => json(200, { registration: {} })));
    await startupConnect();
    expect(shell.calls).toEqual([]);
  });

  it("refuses to run for an unregistered device", async () => {
    vi.stubGlobal("fetch", vi.fn());
    await expect(startupConnect()).rejects.toThrow("This device is not registered.");
    expect(fetch).not.toHaveBeenCalled();
  });

  it("gives up after 5 seconds and reports the host unavailable in private deployment", async () => {
    vi.useFakeTimers();
    saveWorkspaceProfile({ deploymentMode: "private", deviceId: "ws-1" });
    saveRuntimeConfig({ mode: "private", apiBaseUrl: "http://10.0.0.5:3584", lanSharing: false });
    vi.stubGlobal(
      "fetch",
      vi.fn(
        (_url: string, init: RequestInit) =>
          new Promise((_, reject) => init.signal!.addEventListener("abort", () => reject(new Error("The operation was aborted.")))),
      ),
    );
    const events = recordEvents();
    const run = startupConnect();
    const settled = expect(run).rejects.toThrow("The operation was aborted.");
    await vi.advanceTimersByTimeAsync(4_999);
    expect(events).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    await settled;
    expect(events.at(-1)).toEqual({ name: hostUnavailableEvent, detail: { message: "The operation was aborted." } });
  });

  it("raises no host events in cloud deployment", async () => {
    saveWorkspaceProfile({ deploymentMode: "cloud", deviceId: "c-1" });
    vi.stubGlobal("fetch", vi.fn(async () => Promise.reject(new TypeError("Failed to fetch"))));
    const events = recordEvents();
    await expect(startupConnect()).rejects.toThrow("Failed to fetch");
    expect(events).toEqual([]);
  });
});

describe("ensurePrivateHostRunning", () => {
  it.each([
    ["a refusal", () => refuse("Unable to start Private host on 127.0.0.1:3584: Address in use"), "Unable to start the embedded Private host: Unable to start Private host on 127.0.0.1:3584: Address in use"],
    ["a stopped host", () => answer({ ...running, running: false }), "The embedded Private host did not start."],
    ["a host without a local URL", () => answer({ ...running, localUrl: null }), "The embedded Private host did not start."],
  ])("reports %s", async (_, reply, message) => {
    installFakeShell(reply);
    await expect(ensurePrivateHostRunning()).rejects.toThrow(message);
  });

  it("passes the missing shell's own error on", async () => {
    await expect(ensurePrivateHostRunning()).rejects.toThrow(/desktop shell is not available/);
  });
});

describe("readApiResponse", () => {
  beforeEach(() => saveWorkspaceProfile({ deploymentMode: "private" }));

  it.each([
    [{ error: "Workstation is not paired.", code: "registration_invalid" }, "Workstation is not paired. Please sign in again."],
    [{ error: "  ", code: "REGISTRATION_INVALID" }, "This device is no longer authorized. Please sign in again."],
    [{ error: "Device registration revoked." }, "Device registration revoked. Please sign in again."],
  ])("signs the workstation out on a 403 refusal %j", async (body, message) => {
    const events = recordEvents();
    await expect(readApiResponse(json(403, body))).rejects.toThrow();
    expect(events).toEqual([{ name: registrationInvalidatedEvent, detail: { message } }]);
  });

  it.each([
    [403, { error: "Safety password is invalid.", code: "safety_password_invalid" }],
    [403, { error: "Registration is invalid elsewhere" , code: "other" }],
    [401, { error: "Registration invalid." }],
  ])("keeps the workstation for status %i with %j", async (status, body) => {
    const events = recordEvents();
    await expect(readApiResponse(json(status, body))).rejects.toThrow(body.error);
    expect(events).toEqual([]);
  });

  it("gives a refusal without text the default message and its code", async () => {
    await expect(readApiResponse(json(500, { code: "api_error" }))).rejects.toMatchObject({
      message: "Admin API request failed.",
      code: "api_error",
    });
  });
});
