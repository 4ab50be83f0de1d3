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

// How often the pages are read again while writes keep moving cheques between them.
const readAttempts = 3;

type ListPage = (filters: Record<string, unknown>) => Promise<Partial<ChequeListAnswer>>;

const chequesOf = (answer: Partial<ChequeListAnswer>) => (Array.isArray(answer.cheques) ? answer.cheques : []);
const totalOf = (answer: Partial<ChequeListAnswer>) => answer.pagination?.total ?? 0;

// One pass over the pages: the first tells how many there are, the others are read side by
// side. The pass is whole when every page saw the same total and the distinct cheques are
// that many: a cheque saved, deleted or moved to the head (an edit renews its creation
// time) between two page reads changes the total or shows one cheque twice, and may have
// hidden another between the pages.
async function readEveryPage(chequebookId: string, listPage: ListPage) {
  const read = (page: number) => listPage({ chequebookId, page, pageSize: largestPageSize });
  const first = await read(1);
  const total = totalOf(first);
  const totalPages = Math.max(1, Math.ceil(total / largestPageSize));
  const rest = await Promise.all(Array.from({ length: totalPages - 1 }, (_, index) => read(index + 2)));
  const answers = [first, ...rest];
  const byId = new Map<string, StoredGeneralCheque>();
  for (const cheque of answers.flatMap(chequesOf)) byId.set(cheque.id, cheque);
  const whole = answers.every((answer) => totalOf(answer) === total) && byId.size === total;
  return { cheques: [...byId.values()], whole };
}

// Every cheque of one chequebook, so that no number in use is ever suggested again. A pass
// that writes disturbed is read again; when writes never let up, the last pass (every
// cheque it saw once) is the answer.
export async function listAllChequesOf(chequebookId: string, listPage: ListPage = listGeneralCheques): Promise<StoredGeneralCheque[]> {
  for (let attempt = 1; ; attempt += 1) {
    const pass = await readEveryPage(chequebookId, listPage);
    if (pass.whole || attempt === readAttempts) return pass.cheques;
  }
}

// Another workstation may have used numbers since an earlier visit, so the entry reads the
// list again when it opens, unless the read is this moment's: the press on a chequebook card
// starts one just before the entry mounts.
const justReadMs = 5_000;

export function chequebookChequesQuery(chequebookId: string) {
  return queryOptions({
    queryKey: queryKeys.chequebookCheques(chequebookId),
    queryFn: () => listAllChequesOf(chequebookId),
    staleTime: justReadMs,
  });
}
