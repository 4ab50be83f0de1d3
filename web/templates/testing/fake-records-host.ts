// A Private host stand-in for the bank and template pages: it keeps banks, templates
// and uploads in memory and answers the way the host does, while every request is
// recorded. A test replaces any one route's answer to make it fail or wait.
import { installFakeFetch, jsonResponse, type FetchCall } from "../../host/testing/fake-network.ts";
import { saveRuntimeConfig } from "../../app/services/runtime-config.ts";
import { saveWorkspaceProfile } from "../../app/services/workspace-profile.ts";
import type { Bank, ChequeTemplate, TemplateOverride } from "../../app/common/records.ts";

export const hostBase = "http://127.0.0.1:3584";

type Route = (call: FetchCall) => Response | Promise<Response>;

export interface FakeRecordsHost {
  banks: Bank[];
  templates: Record<string, ChequeTemplate[]>;
  overrides: Record<string, TemplateOverride>;
  calls: FetchCall[];
  // Requests other than list reads, as "METHOD path".
  writes: () => string[];
  lists: (path: string) => number;
  routes: Record<string, Route>;
}

export function signIn(profile: Record<string, unknown> = {}) {
  saveWorkspaceProfile({ deploymentMode: "private", appType: "REAL_ESTATE", deviceId: "mac-host", ...profile });
  saveRuntimeConfig({ mode: "private", apiBaseUrl: `${hostBase}/`, lanSharing: false });
}

export function installRecordsHost(seed: { banks: Bank[]; templates?: Record<string, ChequeTemplate[]> }): FakeRecordsHost {
  let uploads = 0;
  let created = 0;
  const host: FakeRecordsHost = {
    banks: structuredClone(seed.banks),
    templates: structuredClone(seed.templates ?? {}),
    overrides: {},
    calls: [],
    writes: () => host.calls.filter((call) => call.method !== "GET").map((call) => `${call.method} ${call.url.pathname}`),
    lists: (path) => host.calls.filter((call) => call.method === "GET" && call.url.pathname === path).length,
    routes: {},
  };
  const body = (call: FetchCall) => call.json as Record<string, unknown>;
  const standard: Record<string, Route> = {
    "GET /api/app/banks": () => jsonResponse(200, { banks: host.banks }),
    "POST /api/app/banks": (call) => {
      created += 1;
      const bank = { ...body(call), id: `user-bank-${created}`, source: "user", isUserBank: true, active: true, templateCount: 0, customTemplateCount: 0 } as Bank;
      host.banks = [bank, ...host.banks];
      return jsonResponse(200, { bank });
    },
    "PUT /api/app/banks": (call) => {
      const changes = body(call);
      const stored = host.banks.find((bank) => bank.id === changes.id);
      if (!stored) return jsonResponse(404, { error: "Bank not found." });
      if (stored.source !== "user") return jsonResponse(403, { error: "Catalog banks cannot be edited." });
      Object.assign(stored, changes);
      return jsonResponse(200, { bank: stored });
    },
    "DELETE /api/app/banks": (call) => {
      const bankId = body(call).bankId as string;
      host.banks = host.banks.filter((bank) => bank.id !== bankId);
      delete host.templates[bankId];
      return jsonResponse(200, { success: true });
    },
    "GET /api/app/cheque-templates": (call) =>
      jsonResponse(200, { templates: host.templates[call.url.searchParams.get("bankId") ?? ""] ?? [] }),
    "DELETE /api/app/cheque-templates": (call) => {
      const templateId = body(call).templateId;
      for (const bankId of Object.keys(host.templates)) {
        host.templates[bankId] = host.templates[bankId].filter((template) => template.id !== templateId);
      }
      return jsonResponse(200, { success: true });
    },
    "POST /api/app/cheque-templates": (call) => {
      created += 1;
      const { safetyPassword: _, ...fields } = body(call);
      const template = { ...fields, id: `user-template-${created}`, source: "user" } as unknown as ChequeTemplate;
      host.templates[template.bankId] = [template, ...(host.templates[template.bankId] ?? [])];
      return jsonResponse(200, { template });
    },
    "PUT /api/app/cheque-templates": (call) => {
      const { safetyPassword: _, templateId, ...fields } = body(call);
      for (const bankId of Object.keys(host.templates)) {
        host.templates[bankId] = host.templates[bankId].filter((template) => template.id !== templateId);
      }
      const template = { ...fields, id: templateId, source: "user" } as unknown as ChequeTemplate;
      host.templates[template.bankId] = [template, ...(host.templates[template.bankId] ?? [])];
      return jsonResponse(200, { template });
    },
    "GET /api/app/template-overrides": (call) =>
      jsonResponse(200, { override: host.overrides[call.url.searchParams.get("templateId") ?? ""] ?? null }),
    "PUT /api/app/template-overrides": (call) => {
      const override = body(call) as unknown as TemplateOverride;
      host.overrides[override.templateId] = override;
      return jsonResponse(200, { override });
    },
    "DELETE /api/app/template-overrides": (call) => {
      delete host.overrides[body(call).templateId as string];
      return jsonResponse(200, { success: true });
    },
    "POST /api/app/uploads/image": () => {
      uploads += 1;
      const key = `logo-${uploads}.png`;
      return jsonResponse(200, { upload: { url: `${hostBase}/assets/${key}`, key }, metadata: null });
    },
    "POST /api/app/uploads/delete": () => jsonResponse(200, { ok: true }),
  };
  host.calls = installFakeFetch((call) => {
    const name = `${call.method} ${call.url.pathname}`;
    const route = host.routes[name] ?? standard[name];
    return route ? route(call) : jsonResponse(404, { error: "No such route." });
  });
  return host;
}

// An answer that arrives only when the test says so.
export function heldAnswer(): { route: Route; release: (response: Response) => void } {
  let release: (response: Response) => void = () => {};
  const answer = new Promise<Response>((resolve) => {
    release = resolve;
  });
  return { route: () => answer, release: (response) => release(response) };
}
