// The Private host's own copy of the office catalog: banks and cheque templates from the
// remote service, each image copied onto the host once, then handed to the host's set-up
// with image addresses that point at the host. Progress goes out as window events.
//
// These requests go straight to the network (not through `apiFetch`): a slow remote
// service must not make the frame think the host is gone.
import { catalogSyncEvent, raiseFrameEvent, type CatalogSyncStatus } from "../app/frame/frame-events.ts";
import { resolveCloudUrl } from "../app/services/runtime-config.ts";
import { loadWorkspaceProfile, type WorkspaceProfile } from "../app/services/workspace-profile.ts";
import { readApiResponse } from "./api-client.ts";
import { fetchFrom } from "./reach.ts";

type ApiRecord = Record<string, unknown>;

export interface Catalog {
  banks: ApiRecord[];
  templates: ApiRecord[];
}

export interface UploadReference {
  key: string;
  url: string;
}

export const catalogSyncConcurrency = 4;

export function publishCatalogSync(status: CatalogSyncStatus): void {
  raiseFrameEvent(catalogSyncEvent, status);
}

function deviceHeader(profile: WorkspaceProfile): Record<string, string> {
  return { "X-Device-Id": profile.deviceId };
}

function hostUrl(hostAddress: string, path: string, query?: Record<string, string>): string {
  const url = new URL(path, hostAddress);
  for (const [name, value] of Object.entries(query ?? {})) url.searchParams.set(name, value);
  return url.href;
}

async function answerError(response: Response): Promise<string | undefined> {
  try {
    const body: unknown = await response.json();
    const error = typeof body === "object" && body !== null ? (body as ApiRecord).error : undefined;
    return typeof error === "string" && error ? error : undefined;
  } catch {
    return undefined;
  }
}

// The profile as stored now, when it is still this workspace's: a push must never bring
// back a verifier, address or logo that was replaced while the sync ran.
export function latestProfile(profile: WorkspaceProfile): WorkspaceProfile {
  const stored = loadWorkspaceProfile();
  return stored && stored.deploymentMode === "private" && stored.deviceId === profile.deviceId ? stored : profile;
}

export async function pushHostSetup(hostAddress: string, profile: WorkspaceProfile, catalog?: Catalog, signal?: AbortSignal): Promise<void> {
  const body = catalog ? { registration: profile, banks: catalog.banks, templates: catalog.templates } : { registration: profile };
  const response = await fetchFrom("host", hostUrl(hostAddress, "/api/private/activate"), {
    method: "POST",
    headers: { "Content-Type": "application/json", ...deviceHeader(profile) },
    body: JSON.stringify(body),
    signal,
  });
  if (!response.ok) throw new Error((await answerError(response)) ?? "The Private host started but its local activation failed.");
}

export async function fetchCatalogStatus(hostAddress: string, profile: WorkspaceProfile): Promise<boolean> {
  const response = await fetchFrom("host", hostUrl(hostAddress, "/api/private/catalog-status"), { headers: deviceHeader(profile) });
  const answer = await readApiResponse<{ ready?: unknown }>(response);
  return answer.ready === true;
}

export async function fetchPrivateBootstrap(profile: WorkspaceProfile, signal?: AbortSignal): Promise<Catalog> {
  const response = await fetchFrom("remote", resolveCloudUrl("/api/app/private-bootstrap"), { headers: deviceHeader(profile), signal });
  const answer = await readApiResponse<Partial<Catalog>>(response);
  return {
    banks: Array.isArray(answer?.banks) ? answer.banks : [],
    templates: Array.isArray(answer?.templates) ? answer.templates : [],
  };
}

export async function copyCatalogAsset(hostAddress: string, profile: WorkspaceProfile, key: string, signal?: AbortSignal): Promise<UploadReference> {
  const lookup = await fetchFrom("host", hostUrl(hostAddress, "/api/private/catalog-asset", { key }), { headers: deviceHeader(profile), signal });
  const found = await readApiResponse<{ found?: unknown; upload?: UploadReference }>(lookup);
  if (found.found === true && found.upload) return found.upload;

  const download = await fetchFrom("remote", resolveCloudUrl(`/api/app/private-asset?${new URLSearchParams({ key })}`), {
    headers: deviceHeader(profile),
    signal,
  });
  if (!download.ok) throw new Error((await answerError(download)) ?? "Unable to download a Private catalog image.");
  const image = await download.blob();

  const form = new FormData();
  form.append("file", image, key.slice(key.lastIndexOf("/") + 1) || "catalog-image");
  form.append("catalogKey", key);
  const upload = await fetchFrom("host", hostUrl(hostAddress, "/api/app/uploads/image"), {
    method: "POST",
    headers: deviceHeader(profile),
    body: form,
    signal,
  });
  return (await readApiResponse<{ upload: UploadReference }>(upload)).upload;
}

// Runs `work` over the items with at most `limit` in flight; results keep item order.
// The first failure rejects; the other workers still finish their items.
export async function mapWithConcurrency<T, R>(items: T[], limit: number, work: (item: T) => Promise<R>): Promise<R[]> {
  const results = new Array<R>(items.length);
  let next = 0;
  const worker = async () => {
    while (next < items.length) {
      const index = next;
      next += 1;
      results[index] = await work(items[index]);
    }
  };
  const workers = Array.from({ length: Math.min(limit, items.length) }, worker);
  await Promise.all(workers);
  return results;
}

function textMember(record: unknown, member: string): string | undefined {
  const value = typeof record === "object" && record !== null ? (record as ApiRecord)[member] : undefined;
  return typeof value === "string" && value ? value : undefined;
}

// Bank logos first, then each template's image and original, each key once.
export function catalogKeys(catalog: Catalog): string[] {
  const keys = [
    ...catalog.banks.map((bank) => textMember(bank, "logoKey")),
    ...catalog.templates.flatMap((template) => [textMember(template, "imageKey"), textMember(template, "originalImageKey")]),
  ];
  return [...new Set(keys.filter((key): key is string => key !== undefined))];
}

function repoint(record: ApiRecord, keyMember: string, urlMember: string, urls: Map<string, string>): ApiRecord {
  const key = textMember(record, keyMember);
  const url = key ? urls.get(key) : undefined;
  return url ? { ...record, [urlMember]: url } : record;
}

export async function runCatalogSync(
  hostAddress: string,
  profile: WorkspaceProfile,
  onProgress: (completed: number, total: number) => void,
  signal: AbortSignal,
): Promise<number> {
  await pushHostSetup(hostAddress, latestProfile(profile), undefined, signal);
  const bootstrap = await fetchPrivateBootstrap(profile, signal);
  const keys = catalogKeys(bootstrap);
  onProgress(0, keys.length);
  let copied = 0;
  const uploads = await mapWithConcurrency(keys, catalogSyncConcurrency, async (key) => {
    const upload = await copyCatalogAsset(hostAddress, profile, key, signal);
    copied += 1;
    onProgress(copied, keys.length);
    return upload;
  });
  const urls = new Map(keys.map((key, index) => [key, uploads[index].url]));
  const catalog: Catalog = {
    banks: bootstrap.banks.map((bank) => repoint(bank, "logoKey", "logoUrl", urls)),
    templates: bootstrap.templates.map((template) =>
      repoint(repoint(template, "imageKey", "imageUrl", urls), "originalImageKey", "originalImageUrl", urls),
    ),
  };
  await pushHostSetup(hostAddress, latestProfile(profile), catalog, signal);
  return keys.length;
}

interface RunningSync {
  hostAddress: string;
  controller: AbortController;
  promise: Promise<void>;
}

let running: RunningSync | null = null;

// Starts a run, or joins the one already running for this host. An aborted run ends
// quietly; a replaced run publishes nothing more.
export function startCatalogSync(hostAddress: string, profile: WorkspaceProfile): Promise<void> {
  if (running && running.hostAddress === hostAddress) return running.promise;
  running?.controller.abort();
  const controller = new AbortController();
  publishCatalogSync({ status: "syncing", completed: 0, total: null });
  const run = { hostAddress, controller } as RunningSync;
  const isCurrent = () => running === run;
  run.promise = runCatalogSync(
    hostAddress,
    profile,
    (completed, total) => {
      if (isCurrent()) publishCatalogSync({ status: "syncing", completed, total });
    },
    controller.signal,
  )
    .then(
      (total) => {
        if (isCurrent()) publishCatalogSync({ status: "complete", completed: total, total });
      },
      (failure: unknown) => {
        if (controller.signal.aborted) return;
        if (isCurrent()) {
          const message = failure instanceof Error && failure.message ? failure.message : "Private catalog synchronization failed.";
          publishCatalogSync({ status: "error", message });
        }
        throw failure;
      },
    )
    .finally(() => {
      if (isCurrent()) running = null;
    });
  running = run;
  return run.promise;
}

export function abortCatalogSync(): void {
  running?.controller.abort();
  running = null;
}
