import { afterEach, describe, expect, it } from "vitest";
import { invoke, isDesktopShell } from "./bridge.ts";
import { answer, installFakeShell, refuse, removeFakeShell } from "../test-support/fake-shell.ts";

afterEach(removeFakeShell);

describe("outside the desktop shell", () => {
  it("is not the shell and rejects commands with an error object", async () => {
    expect(isDesktopShell()).toBe(false);
    await expect(invoke("get_machine_id")).rejects.toBeInstanceOf(Error);
  });
});

describe("inside the desktop shell", () => {
  it("sends the command with its arguments and resolves with the value", async () => {
    const shell = installFakeShell(() => answer({ running: true }));
    expect(isDesktopShell()).toBe(true);
    await expect(invoke("start_private_server", { lanAccess: true })).resolves.toEqual({ running: true });
    expect(shell.calls).toEqual([{ command: "start_private_server", args: { lanAccess: true } }]);
  });

  it("sends an empty argument object when none is given", async () => {
    const shell = installFakeShell(() => answer(null));
    await invoke("stop_private_server");
    expect(shell.calls[0].args).toEqual({});
  });

  it.each([
    ["a refusal", () => refuse("Unable to resolve app data directory: gone"), "Unable to resolve app data directory: gone"],
    ["a refusal without text", () => refuse(404), "404"],
    ["a rejected message", () => Promise.reject(new Error("Handler failed")), "Handler failed"],
    ["a rejected text", () => Promise.reject("Boom"), "Boom"],
  ])("rejects %s with the bare error text", async (_, reply, text) => {
    installFakeShell(reply);
    await expect(invoke("list_printers")).rejects.toBe(text);
  });

  it("rejects a reply that is no envelope", async () => {
    installFakeShell(() => "raw");
    await expect(invoke("list_printers")).rejects.toMatch(/unreadable reply/);
  });
});
