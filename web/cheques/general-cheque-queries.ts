// The query-cache entries of general cheques. Every key begins with "general-cheques",
// so one invalidation of that prefix refreshes the entry page and both lists.
import { queryOptions } from "@tanstack/react-query";
import { listGeneralCheques } from "../host/records-api.ts";
import type { Pagination } from "../app/common/records.ts";
import type { StoredGeneralCheque } from "./general-cheque-model.ts";
import { queryKeys } from "../app/common/query-keys.ts";

export interface ChequeListAnswer {
  cheques: StoredGeneralCheque[];
  pagination: Pagination;
}

// The host's largest page.
export const largestPageSize = 50;

type ListPage = (filters: Record<string, unknown>) => Promise<Partial<ChequeListAnswer>>;

const chequesOf = (answer: Partial<ChequeListAnswer>) => (Array.isArray(answer.cheques) ? answer.cheques : []);

// Every cheque of one chequebook, so that no number in use is ever suggested again: the
// first page tells how many pages there are, the others are read side by side. A cheque
// saved meanwhile can shift into the next page; it is counted once.
export async function listAllChequesOf(chequebookId: string, listPage: ListPage = listGeneralCheques): Promise<StoredGeneralCheque[]> {
  const read = (page: number) => listPage({ chequebookId, page, pageSize: largestPageSize });
  const first = await read(1);
  const totalPages = Math.max(1, Math.ceil((first.pagination?.total ?? 0) / largestPageSize));
  const rest = await Promise.all(Array.from({ length: totalPages - 1 }, (_, index) => read(index + 2)));
  const byId = new Map<string, StoredGeneralCheque>();
  for (const cheque of [first, ...rest].flatMap(chequesOf)) byId.set(cheque.id, cheque);
  return [...byId.values()];
}

export function chequebookChequesQuery(chequebookId: string) {
  return queryOptions({
    queryKey: queryKeys.chequebookCheques(chequebookId),
    queryFn: () => listAllChequesOf(chequebookId),
  });
}
