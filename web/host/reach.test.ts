import { afterEach, describe, expect, it, vi } from "vitest";
import { fetchFrom } from "./reach.ts";

afterEach(() => vi.unstubAllGlobals());

describe("fetchFrom", () => {
  it.each([
    ["host", "http://10.0.0.5:3584/api/private/pair", "Could not reach the Private host at 10.0.0.5:3584. Check the address and that the host is running."],
    ["remote", "https://api.example.test/api/app/validate", "Could not reach the remote service at api.example.test. Check this computer's internet connection and try again."],
  ] as const)("names the unreachable %s and what to do", async (peer, url, text) => {
    for (const engineText of ["Load failed", "Failed to fetch"]) {
      vi.stubGlobal("fetch", () => Promise.reject(new TypeError(engineText)));
      await expect(fetchFrom(peer, url)).rejects.toThrow(text);
    }
  });

  it("keeps an abort's own reason and passes answers of any status through", async () => {
    const controller = new AbortController();
    const reason = new Error("The workspace check got no answer within 5 seconds.");
    controller.abort(reason);
    vi.stubGlobal("fetch", (_url: string, init: RequestInit) => Promise.reject(init.signal!.reason));
    await expect(fetchFrom("host", "http://127.0.0.1:3584/", { signal: controller.signal })).rejects.toBe(reason);
    vi.stubGlobal("fetch", async () => new Response("{}", { status: 503 }));
    expect((await fetchFrom("remote", "https://api.example.test/")).status).toBe(503);
  });
});
