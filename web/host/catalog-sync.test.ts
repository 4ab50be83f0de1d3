import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { catalogSyncEvent } from "../app/frame/frame-events.ts";
import { resolveCloudUrl } from "../app/services/runtime-config.ts";
import { saveWorkspaceProfile, type WorkspaceProfile } from "../app/services/workspace-profile.ts";
import { abortCatalogSync, catalogKeys, mapWithConcurrency, startCatalogSync } from "./catalog-sync.ts";
import { imageResponse, installFakeFetch, jsonResponse, recordWindowEvents, type FetchCall } from "./testing/fake-network.ts";

const host = "http://127.0.0.1:3584/";
const otherHost = "http://127.0.0.1:4584/";
const remoteOrigin = new URL(resolveCloudUrl("/")).origin;
const remote = (key: string) => `${remoteOrigin}/catalog/${key}`;

type Json = Record<string, unknown>;

// The host and the remote service as the sync sees them. Copies in flight are counted
// from the host lookup to the host's answer for that image.
function fakeWorld(bootstrap: { banks: Json[]; templates: Json[] }) {
  const hostCopies = new Map<string, { key: string; url: string }>();
  const world = {
    hostCopies,
    inFlight: 0,
    maxInFlight: 0,
    uploadedNames: [] as string[],
    activations: [] as Json[],
    failDownload: new Map<string, Response>(),
    failActivate: null as Response | null,
    // While set, uploads wait for it: the run is held in the middle of its copies.
    uploadGate: null as Promise<void> | null,
    remoteOffline: false,
  };
  const calls = installFakeFetch(async (call: FetchCall) => {
    const path = call.url.pathname;
    const key = call.url.searchParams.get("key") ?? "";
    await new Promise((resolve) => setTimeout(resolve, 0));
    if (call.url.origin === remoteOrigin) {
      if (world.remoteOffline) throw new TypeError("Load failed");
      if (path === "/api/app/private-bootstrap") return jsonResponse(200, bootstrap);
      if (path === "/api/app/private-asset") {
        const failure = world.failDownload.get(key);
        if (failure) {
          world.inFlight -= 1;
          return failure;
        }
        return imageResponse([0x89, 0x50, 0x4e, 0x47], "image/png");
      }
    }
    if (path === "/api/private/activate") {
      if (world.failActivate) return world.failActivate;
      world.activations.push(call.json as Json);
      return jsonResponse(200, { registration: (call.json as Json).registration });
    }
    if (path === "/api/private/catalog-asset") {
      const copy = hostCopies.get(key);
      if (copy) return jsonResponse(200, { found: true, upload: copy });
      world.inFlight += 1;
      world.maxInFlight = Math.max(world.maxInFlight, world.inFlight);
      return jsonResponse(200, { found: false });
    }
    if (path === "/api/app/uploads/image") {
      await world.uploadGate;
      const file = call.form!.get("file") as File;
      const catalogKey = call.form!.get("catalogKey") as string;
      world.uploadedNames.push(file.name);
      const upload = { key: `${hostCopies.size}.png`, url: `${call.url.origin}/assets/${hostCopies.size}.png` };
      hostCopies.set(catalogKey, upload);
      world.inFlight -= 1;
      return jsonResponse(200, { upload });
    }
    return jsonResponse(404, { error: `No route for ${path}` });
  });
  return { world, calls };
}

function holdUploads(world: { uploadGate: Promise<void> | null }): () => void {
  let release = () => {};
  world.uploadGate = new Promise((resolve) => {
    release = () => {
      world.uploadGate = null;
      resolve();
    };
  });
  return release;
}

const catalog = {
  banks: [
    { id: "b1", name: "Harbour", logoKey: "marrowbeckfern/banks/a.png", logoUrl: remote("a.png") },
    { id: "b2", name: "Meadow", logoKey: "marrowbeckfern/banks/b.png", logoUrl: remote("b.png") },
    { id: "b3", name: "Plain", logoUrl: remote("plain.png") },
  ],
  templates: [
    { id: "t1", imageKey: "marrowbeckfern/cheque-templates/shared.jpg", imageUrl: remote("shared.jpg"), originalImageKey: "marrowbeckfern/cheques/o1.png", originalImageUrl: remote("o1.png") },
    { id: "t2", imageKey: "marrowbeckfern/cheque-templates/shared.jpg", imageUrl: remote("shared.jpg"), originalImageUrl: remote("o2.png") },
    { id: "t3", imageKey: "marrowbeckfern/cheque-templates/c.png", imageUrl: remote("c.png"), originalImageKey: "marrowbeckfern/cheques/o3.png", originalImageUrl: remote("o3.png") },
    { id: "t4", imageKey: "marrowbeckfern/cheque-templates/dir/", imageUrl: remote("dir"), originalImageKey: "marrowbeckfern/cheques/o4.png", originalImageUrl: remote("o4.png") },
  ],
};
const distinctKeys = [
  "marrowbeckfern/banks/a.png",
  "marrowbeckfern/banks/b.png",
  "marrowbeckfern/cheque-templates/shared.jpg",
  "marrowbeckfern/cheques/o1.png",
  "marrowbeckfern/cheque-templates/c.png",
  "marrowbeckfern/cheques/o3.png",
  "marrowbeckfern/cheque-templates/dir/",
  "marrowbeckfern/cheques/o4.png",
];

let profile: WorkspaceProfile;

beforeEach(() => {
  localStorage.clear();
  profile = saveWorkspaceProfile({ deploymentMode: "private", deviceId: "mac-host", companyName: "Harbour Office" });
});

afterEach(() => {
  abortCatalogSync();
  vi.unstubAllGlobals();
});

describe("catalog keys", () => {
  it("lists bank logos, then each template's image and original, each key once", () => {
    expect(catalogKeys(catalog)).toEqual(distinctKeys);
  });
});

describe("a sync run", () => {
  it("reports an empty catalog as 0 of 0 and still sends both set-ups", async () => {
    const { world } = fakeWorld({ banks: [], templates: [] });
    const events = recordWindowEvents(catalogSyncEvent);
    await startCatalogSync(host, profile);
    expect(events.map((event) => event.detail)).toEqual([
      { status: "syncing", completed: 0, total: null },
      { status: "syncing", completed: 0, total: 0 },
      { status: "complete", completed: 0, total: 0 },
    ]);
    expect(world.activations.map((body) => Object.keys(body))).toEqual([["registration"], ["registration", "banks", "templates"]]);
  });

  it("copies each image once, four at a time, counting up one by one, and points the catalog at the host", async () => {
    const { world, calls } = fakeWorld(catalog);
    const events = recordWindowEvents(catalogSyncEvent);
    await startCatalogSync(host, profile);

    expect(world.maxInFlight).toBe(4);
    expect(events.map((event) => event.detail)).toEqual([
      { status: "syncing", completed: 0, total: null },
      ...[0, 1, 2, 3, 4, 5, 6, 7, 8].map((completed) => ({ status: "syncing", completed, total: 8 })),
      { status: "complete", completed: 8, total: 8 },
    ]);
    const downloads = calls.filter((call) => call.url.pathname === "/api/app/private-asset").map((call) => call.url.searchParams.get("key"));
    expect(downloads.sort()).toEqual([...distinctKeys].sort());
    expect(world.uploadedNames).toContain("catalog-image");
    expect(calls.every((call) => call.headers["x-device-id"] === "mac-host")).toBe(true);

    const final = world.activations[1] as { banks: Json[]; templates: Json[] };
    const hostUrl = (key: string) => world.hostCopies.get(key)!.url;
    expect(final.banks.map((bank) => bank.logoUrl)).toEqual([hostUrl(distinctKeys[0]), hostUrl(distinctKeys[1]), remote("plain.png")]);
    expect(final.templates[0].imageUrl).toBe(hostUrl(distinctKeys[2]));
    expect(final.templates[1].imageUrl).toBe(hostUrl(distinctKeys[2]));
    expect(final.templates[1].originalImageUrl).toBe(remote("o2.png"));
    expect(final.templates[3]).toMatchObject({ imageUrl: hostUrl(distinctKeys[6]), originalImageUrl: hostUrl(distinctKeys[7]) });
  });

  it("does not fetch again what the host already holds", async () => {
    const { world, calls } = fakeWorld(catalog);
    await startCatalogSync(host, profile);
    calls.length = 0;
    await startCatalogSync(host, profile);
    expect(calls.filter((call) => call.url.origin === remoteOrigin).map((call) => call.url.pathname)).toEqual(["/api/app/private-bootstrap"]);
    expect(world.activations).toHaveLength(4);
  });

  it("pushes the profile as stored when it was replaced during the run", async () => {
    const { world, calls } = fakeWorld(catalog);
    const release = holdUploads(world);
    const run = startCatalogSync(host, profile);
    await vi.waitUntil(() => calls.some((call) => call.url.pathname === "/api/app/uploads/image"));
    release();
    saveWorkspaceProfile({ ...profile, safetyPasswordRequired: true, safetyPasswordVerifier: "pbkdf2_sha256$1$s$new", companyAddress: "2 New Street" });
    await run;
    expect(world.activations[1].registration).toMatchObject({ safetyPasswordVerifier: "pbkdf2_sha256$1$s$new", companyAddress: "2 New Street" });
  });
});

describe("failures", () => {
  it.each([
    ["a refusal with an error text", jsonResponse(404, { error: "Catalog image not found." }), "Catalog image not found."],
    ["a refusal without JSON", new Response("Bad gateway", { status: 502 }), "Unable to download a Private catalog image."],
  ])("a failed image copy (%s) is one error event; the other copies stay on the host", async (_label, failure, message) => {
    const { world } = fakeWorld(catalog);
    world.failDownload.set("marrowbeckfern/cheques/o1.png", failure);
    const events = recordWindowEvents(catalogSyncEvent);
    await expect(startCatalogSync(host, profile)).rejects.toThrow(message);
    await vi.waitUntil(() => world.inFlight === 0);
    const statuses = events.map((event) => (event.detail as { status: string }).status);
    expect(statuses.filter((status) => status !== "syncing")).toEqual(["error"]);
    expect(events.at(-1)!.detail).toEqual({ status: "error", message });
    expect(world.hostCopies.size).toBe(7);
    expect(world.activations).toHaveLength(1);
  });

  it.each([
    [jsonResponse(500, { error: "disk I/O error" }), "disk I/O error"],
    [new Response("oops", { status: 500 }), "The Private host started but its local activation failed."],
  ])("a refused set-up is reported with the host's text or the default", async (answer, message) => {
    const { world } = fakeWorld(catalog);
    world.failActivate = answer;
    const events = recordWindowEvents(catalogSyncEvent);
    await expect(startCatalogSync(host, profile)).rejects.toThrow(message);
    expect(events.at(-1)!.detail).toEqual({ status: "error", message });
  });
});

describe("without the remote service", () => {
  it("reports which service could not be reached and what to do, not the engine's text", async () => {
    const { world } = fakeWorld(catalog);
    world.remoteOffline = true;
    const events = recordWindowEvents(catalogSyncEvent);
    const message = `Could not reach the remote service at ${new URL(remoteOrigin).host}. Check this computer's internet connection and try again.`;
    await expect(startCatalogSync(host, profile)).rejects.toThrow(message);
    expect(events.at(-1)!.detail).toEqual({ status: "error", message });
  });
});

describe("running syncs", () => {
  it("joins the run already going for the same host", async () => {
    const { calls } = fakeWorld(catalog);
    const first = startCatalogSync(host, profile);
    expect(startCatalogSync(host, profile)).toBe(first);
    await first;
    expect(calls.filter((call) => call.url.pathname === "/api/app/private-bootstrap")).toHaveLength(1);
  });

  it("aborts the run of another host quietly; only the new run reports", async () => {
    const { world, calls } = fakeWorld(catalog);
    const events = recordWindowEvents(catalogSyncEvent);
    const release = holdUploads(world);
    const first = startCatalogSync(host, profile);
    await vi.waitUntil(() => calls.some((call) => call.url.pathname === "/api/app/uploads/image"));
    const second = startCatalogSync(otherHost, profile);
    release();
    await expect(first).resolves.toBeUndefined();
    await second;
    expect(events.at(-1)!.detail).toEqual({ status: "complete", completed: 8, total: 8 });
    expect(events.some((event) => (event.detail as Json).status === "error")).toBe(false);
    expect(events.filter((event) => (event.detail as Json).status === "complete")).toHaveLength(1);
  });

  it("after an abort publishes nothing more and resolves", async () => {
    const { calls } = fakeWorld(catalog);
    const events = recordWindowEvents(catalogSyncEvent);
    const run = startCatalogSync(host, profile);
    await vi.waitUntil(() => calls.some((call) => call.url.pathname === "/api/private/catalog-asset"));
    const seen = events.length;
    abortCatalogSync();
    await expect(run).resolves.toBeUndefined();
    expect(events).toHaveLength(seen);
  });
});

describe("mapWithConcurrency", () => {
  it("keeps item order and lets the other workers finish after a failure", async () => {
    const done: number[] = [];
    const work = async (n: number) => {
      await new Promise((resolve) => setTimeout(resolve, 10 - n));
      if (n === 1) throw new Error("item 1 failed");
      done.push(n);
      return n * 10;
    };
    await expect(mapWithConcurrency([0, 2, 3, 4], 2, work)).resolves.toEqual([0, 20, 30, 40]);
    await expect(mapWithConcurrency([0, 1, 2, 3, 4], 2, work)).rejects.toThrow("item 1 failed");
    await vi.waitUntil(() => done.length === 8);
    await expect(mapWithConcurrency([], 4, work)).resolves.toEqual([]);
  });
});
