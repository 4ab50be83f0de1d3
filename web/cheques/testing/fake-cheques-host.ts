// The chequebook stand-in host with general cheques added: saved newest first and listed
// a page at a time, filtered by chequebook, as the host does.
import { jsonResponse, type FetchCall } from "../../host/testing/fake-network.ts";
import type { StoredGeneralCheque } from "../general-cheque-model.ts";
import { installChequebookHost, type FakeChequebookHost } from "./fake-chequebook-host.ts";

export interface FakeChequesHost extends FakeChequebookHost {
  cheques: StoredGeneralCheque[];
  // Bodies of the general-cheque saves, in order.
  saved: () => Record<string, unknown>[];
}

export function installChequesHost(seed: Parameters<typeof installChequebookHost>[0] & { cheques?: StoredGeneralCheque[] }): FakeChequesHost {
  const host = installChequebookHost(seed) as FakeChequesHost;
  host.cheques = structuredClone(seed.cheques ?? []);
  host.saved = () =>
    host.calls
      .filter((call) => call.method !== "GET" && call.method !== "DELETE" && call.url.pathname === "/api/app/general-cheques")
      .map((call) => call.json as Record<string, unknown>);
  let created = 0;
  const save = (call: FetchCall) => {
    created += 1;
    const body = call.json as StoredGeneralCheque;
    const stored = { ...body, id: body.id || `gc-${created}`, createdAt: `2026-05-0${created}T09:00:00+00:00` };
    host.cheques = [stored, ...host.cheques.filter((each) => each.id !== stored.id)];
    return jsonResponse(200, { cheque: stored });
  };
  Object.assign(host.routes, {
    "GET /api/app/general-cheques": (call: FetchCall) => {
      const query = call.url.searchParams;
      const page = Number(query.get("page") ?? 1);
      const pageSize = Math.min(Number(query.get("pageSize") ?? 10), 50);
      const book = query.get("chequebookId");
      const status = query.get("status");
      const kept = host.cheques.filter(
        (cheque) => (!book || cheque.chequebookId === book) && (!status || cheque.status?.toLowerCase() === status.toLowerCase()),
      );
      const totalPages = Math.max(1, Math.ceil(kept.length / pageSize));
      return jsonResponse(200, {
        cheques: kept.slice((page - 1) * pageSize, page * pageSize),
        pagination: { page, pageSize, total: kept.length, totalPages, hasPreviousPage: page > 1, hasNextPage: page < totalPages },
      });
    },
    "POST /api/app/general-cheques": save,
    "PUT /api/app/general-cheques": save,
    "DELETE /api/app/general-cheques": (call: FetchCall) => {
      const { generalChequeId } = call.json as { generalChequeId: string };
      host.cheques = host.cheques.filter((each) => each.id !== generalChequeId);
      return jsonResponse(200, { success: true });
    },
  });
  return host;
}
