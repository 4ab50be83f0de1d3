// A stand-in for the platform fetch in unit tests: records every call and answers it from
// a handler, so tests can look at what went out and decide what comes back.
import { onTestFinished, vi } from "vitest";

export interface FetchCall {
  method: string;
  url: URL;
  headers: Record<string, string>;
  json: unknown;
  form: FormData | null;
  signal: AbortSignal | null;
}

export type FetchHandler = (call: FetchCall) => Response | Promise<Response>;

export function jsonResponse(status: number, body: unknown): Response {
  return new Response(JSON.stringify(body), { status, headers: { "Content-Type": "application/json" } });
}

// jsdom's FormData accepts only jsdom's own Blob, so image answers hand out one of those.
export function imageResponse(bytes: number[], contentType: string): Response {
  const response = new Response(new Uint8Array(bytes), { status: 200, headers: { "Content-Type": contentType } });
  return Object.assign(response, { blob: async () => new Blob([new Uint8Array(bytes)], { type: contentType }) });
}

function headerRecord(headers: HeadersInit | undefined): Record<string, string> {
  const record: Record<string, string> = {};
  new Headers(headers).forEach((value, name) => {
    record[name] = value;
  });
  return record;
}

export function installFakeFetch(handler: FetchHandler): FetchCall[] {
  const calls: FetchCall[] = [];
  vi.stubGlobal(
    "fetch",
    vi.fn(async (input: string | URL, init: RequestInit = {}) => {
      const call: FetchCall = {
        method: init.method ?? "GET",
        url: new URL(String(input)),
        headers: headerRecord(init.headers),
        json: typeof init.body === "string" ? JSON.parse(init.body) : undefined,
        form: init.body instanceof FormData ? init.body : null,
        signal: init.signal ?? null,
      };
      calls.push(call);
      if (call.signal?.aborted) throw call.signal.reason;
      return handler(call);
    }),
  );
  return calls;
}

// Collects the detail of every window event of the given names, in order, until the
// test ends.
export function recordWindowEvents(...names: string[]): { name: string; detail: unknown }[] {
  const seen: { name: string; detail: unknown }[] = [];
  for (const name of names) {
    const listener = (event: Event) => seen.push({ name, detail: (event as CustomEvent).detail });
    window.addEventListener(name, listener);
    onTestFinished(() => window.removeEventListener(name, listener));
  }
  return seen;
}
