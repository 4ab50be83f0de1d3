import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { deviceIdKey, deviceNameKey, platformName, resolveDeviceId, resolveDeviceName } from "./device-identity.ts";
import { answer, installFakeShell, refuse, removeFakeShell } from "../test-support/fake-shell.ts";

beforeEach(() => {
  localStorage.clear();
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => {
  removeFakeShell();
  vi.restoreAllMocks();
});

describe("resolveDeviceId", () => {
  it("outside the shell keeps one random id across calls and sign-outs", async () => {
    const first = await resolveDeviceId();
    expect(first).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    localStorage.removeItem("marrowbeckfern.registration");
    expect(await resolveDeviceId()).toBe(first);
    expect(localStorage.getItem(deviceIdKey)).toBe(first);
  });

  it("takes the machine id over a stored fallback and keeps it", async () => {
    localStorage.setItem(deviceIdKey, "fallback-id");
    installFakeShell((command) => (command === "get_machine_id" ? answer("  mac-ABCDEF12  ") : refuse("no")));
    expect(await resolveDeviceId()).toBe("mac-ABCDEF12");
    expect(localStorage.getItem(deviceIdKey)).toBe("mac-ABCDEF12");
  });

  it.each([
    ["an id of 7 characters", () => answer(" 1234567 ")],
    ["a failed command", () => refuse("ioreg exited with status 1")],
    ["an answer that is no text", () => answer(12345678)],
  ])("with %s returns the stored id untrimmed", async (_, reply) => {
    localStorage.setItem(deviceIdKey, " stored-id ");
    installFakeShell(reply);
    expect(await resolveDeviceId()).toBe(" stored-id ");
  });

  it("logs a failed machine id command", async () => {
    installFakeShell(() => refuse("ioreg exited with status 1"));
    await resolveDeviceId();
    expect(console.error).toHaveBeenCalledWith("Failed to resolve native machine id.", "ioreg exited with status 1");
  });
});

describe("resolveDeviceName", () => {
  it("stores the shell's name", async () => {
    installFakeShell(() => answer(" Front desk "));
    expect(await resolveDeviceName()).toBe("Front desk");
    expect(localStorage.getItem(deviceNameKey)).toBe("Front desk");
  });

  it("returns a stored name trimmed without rewriting it", async () => {
    installFakeShell(() => answer("   "));
    localStorage.setItem(deviceNameKey, "  Back office  ");
    expect(await resolveDeviceName()).toBe("Back office");
    expect(localStorage.getItem(deviceNameKey)).toBe("  Back office  ");
  });

  it("falls back to the platform, or a workstation name for an unknown one", async () => {
    vi.spyOn(navigator, "platform", "get").mockReturnValue("");
    installFakeShell(() => answer("   "));
    expect(await resolveDeviceName()).toBe("Office workstation");
    expect(localStorage.getItem(deviceNameKey)).toBe("Office workstation");

    localStorage.clear();
    vi.spyOn(navigator, "platform", "get").mockReturnValue("Linux x86_64");
    expect(await resolveDeviceName()).toBe("Linux x86_64");
  });
});

describe("platformName", () => {
  it("prefers the client hints platform", () => {
    Object.defineProperty(navigator, "userAgentData", { value: { platform: "macOS" }, configurable: true });
    try {
      expect(platformName()).toBe("macOS");
    } finally {
      delete (navigator as { userAgentData?: unknown }).userAgentData;
    }
  });
});
