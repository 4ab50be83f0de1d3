// The records host stand-in of the template pages with chequebooks added: it keeps them
// newest first and answers each with its current bank and template, as the host does.
import { jsonResponse } from "../../host/testing/fake-network.ts";
import type { Bank, ChequeTemplate } from "../../app/common/records.ts";
import { installRecordsHost, type FakeRecordsHost } from "../../templates/testing/fake-records-host.ts";

export type SavedChequebook = Record<string, unknown> & { id: string; bankId: string; templateId: string };

export interface FakeChequebookHost extends FakeRecordsHost {
  chequebooks: SavedChequebook[];
  // Bodies of the chequebook writes, in order, as "METHOD" and body.
  sent: () => { method: string; body: unknown }[];
}

export function installChequebookHost(seed: {
  banks: Bank[];
  templates: Record<string, ChequeTemplate[]>;
  chequebooks?: SavedChequebook[];
}): FakeChequebookHost {
  const host = installRecordsHost(seed) as FakeChequebookHost;
  host.chequebooks = structuredClone(seed.chequebooks ?? []);
  host.sent = () =>
    host.calls
      .filter((call) => call.method !== "GET" && call.url.pathname === "/api/app/chequebooks")
      .map((call) => ({ method: call.method, body: call.json }));
  let created = 0;
  const withCurrent = (chequebook: SavedChequebook) => {
    const bank = host.banks.find((each) => each.id === chequebook.bankId);
    const template = Object.values(host.templates).flat().find((each) => each.id === chequebook.templateId);
    return { ...chequebook, ...(bank ? { bank } : {}), ...(template ? { template } : {}) };
  };
  const save = (body: Record<string, unknown>) => {
    created += 1;
    const id = typeof body.chequebookId === "string" ? body.chequebookId : `book-${created}`;
    const stored = { ...body, id, createdAt: "2026-04-01T09:00:00+00:00", updatedAt: "2026-04-01T09:00:00+00:00" } as unknown as SavedChequebook;
    host.chequebooks = [stored, ...host.chequebooks.filter((each) => each.id !== id)];
    return jsonResponse(200, { chequebook: withCurrent(stored) });
  };
  Object.assign(host.routes, {
    "GET /api/app/chequebooks": () => jsonResponse(200, { chequebooks: host.chequebooks.map(withCurrent) }),
    "POST /api/app/chequebooks": (call: { json: unknown }) => save(call.json as Record<string, unknown>),
    "PUT /api/app/chequebooks": (call: { json: unknown }) => save(call.json as Record<string, unknown>),
    "DELETE /api/app/chequebooks": (call: { json: unknown }) => {
      const { chequebookId } = call.json as { chequebookId: string };
      host.chequebooks = host.chequebooks.filter((each) => each.id !== chequebookId);
      return jsonResponse(200, { success: true });
    },
  });
  return host;
}
