// The saved general cheques, a page at a time: filtered and searched on the host, opened
// again or deleted in the directory, given their status in reconciliation.
import { startTransition, useDeferredValue, useState } from "react";
import { keepPreviousData, useQuery, useQueryClient } from "@tanstack/react-query";
import { toast } from "sonner";
import { BookOpen, Eye, Loader2, Search, Trash2, UserRound } from "lucide-react";
import { ConfirmRemovalDialog } from "../app/widgets/confirm-removal-dialog.tsx";
import { DateRangePicker } from "../app/widgets/date-range-picker.tsx";
import { errorText } from "../app/common/error-text.ts";
import { LoadingScreen } from "../app/frame/loading-screen.tsx";
import type { GeneralCheque } from "../app/common/records.ts";
import { Button } from "../app/ui/button.tsx";
import { cn } from "../app/ui/cn.ts";
import { Input } from "../app/ui/input.tsx";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "../app/ui/select.tsx";
import { deleteGeneralCheque, listGeneralCheques, listPayees, saveGeneralCheque } from "../host/records-api.ts";
import { bankName } from "../templates/bank-logo.tsx";
import { ErrorBox } from "../app/widgets/error-box.tsx";
import { chequebooksQuery } from "./chequebook-model.ts";
import { ChequeStatusBadge, knownStatus, StatusIcon, statusStyle, statusText } from "./cheque-status.tsx";
import {
  allChequebooks,
  allPayees,
  allStatuses,
  amountText,
  chequeTitle,
  createdDayText,
  filtersActive,
  initialFilters,
  invoiceCountText,
  listRequest,
  pageAfterDelete,
  pageSizes,
  showingText,
  type ChequeFilters,
  type ChequesListMode,
} from "./cheques-list-model.ts";
import { chequeStatuses, statusChangeBody, type ChequeStatus, type StoredGeneralCheque } from "./general-cheque-model.ts";
import type { ChequeListAnswer } from "./general-cheque-queries.ts";
import { SearchableCombobox } from "./searchable-combobox.tsx";
import { invalidate, queryKeys } from "../app/common/query-keys.ts";

const titles: Record<ChequesListMode, string> = { directory: "Cheques Directory", reconciliation: "Cheques Reconciliation" };
const emptyTexts: Record<ChequesListMode, string> = { directory: "No cheques yet", reconciliation: "No cheques to reconcile yet" };

function ChequeSummary({ cheque, badge }: { cheque: StoredGeneralCheque; badge?: boolean }) {
  const memo = typeof cheque.memo === "string" ? cheque.memo.trim() : "";
  const place = [cheque.bank ? bankName(cheque.bank) : "", typeof cheque.template?.name === "string" ? cheque.template.name : ""];
  return (
    <span className="flex min-w-0 flex-col gap-0.5 text-left">
      <span className="flex items-center gap-2">
        <span className="truncate font-semibold">{chequeTitle(cheque)}</span>
        {badge ? <ChequeStatusBadge status={cheque.status} className="md:hidden" /> : null}
      </span>
      <span className="truncate text-sm text-muted-foreground">{place.join(" / ")}</span>
      {memo ? <span className="truncate text-sm">{memo}</span> : null}
      <span className="text-xs text-muted-foreground">
        {createdDayText(cheque.createdAt)} · {invoiceCountText(cheque.paymentDetails)}
      </span>
    </span>
  );
}

function StatusChoice({ cheque, changing, onChange }: { cheque: StoredGeneralCheque; changing: boolean; onChange: (status: ChequeStatus) => void }) {
  // A status outside the six is none of the choices: the choice shows the stored text.
  const status = knownStatus(cheque.status) ?? "";
  return (
    <span className="flex items-center gap-2">
      {changing ? <Loader2 aria-label="Saving status" className="size-4 animate-spin" /> : null}
      <Select value={status} onValueChange={(next) => onChange(next as ChequeStatus)} disabled={changing}>
        <SelectTrigger aria-label={`Status of ${chequeTitle(cheque)}`} className="w-44 bg-white">
          <SelectValue placeholder={statusText(cheque.status)} />
        </SelectTrigger>
        <SelectContent>
          {chequeStatuses.map((each) => (
            <SelectItem key={each} value={each}>
              <span className="flex items-center gap-2">
                <StatusIcon status={each} />
                {each}
              </span>
            </SelectItem>
          ))}
        </SelectContent>
      </Select>
    </span>
  );
}

export function ChequesList({ mode, onOpenCheque }: { mode: ChequesListMode; onOpenCheque: (cheque: GeneralCheque) => void }) {
  const queryClient = useQueryClient();
  const [filters, setFilters] = useState<ChequeFilters>(initialFilters);
  const [page, setPage] = useState(1);
  const [pageSize, setPageSize] = useState<number>(pageSizes[0]);
  const [deletion, setDeletion] = useState<StoredGeneralCheque | null>(null);
  const [deletingId, setDeletingId] = useState<string | null>(null);
  const [changingId, setChangingId] = useState<string | null>(null);

  // Typing stays quick: the request follows deferred copies of the typed filters.
  const search = useDeferredValue(filters.search);
  const voucherNo = useDeferredValue(filters.voucherNo);
  const payee = useDeferredValue(filters.payee);
  const status = useDeferredValue(filters.status);
  const queried = { ...filters, search, voucherNo, payee, status };
  const request = listRequest(queried, page, pageSize);
  const list = useQuery({
    queryKey: queryKeys.generalChequePage(mode, request),
    queryFn: () => listGeneralCheques<ChequeListAnswer>(request),
    placeholderData: keepPreviousData,
  });
  const chequebooks = useQuery(chequebooksQuery());
  const payees = useQuery({ queryKey: queryKeys.payees, queryFn: listPayees });

  const change = (next: Partial<ChequeFilters>) =>
    startTransition(() => {
      setFilters((current) => ({ ...current, ...next }));
      setPage(1);
    });
  const resetAll = () =>
    startTransition(() => {
      setFilters(initialFilters);
      setPage(1);
      setPageSize(pageSizes[0]);
    });
  const active = filtersActive(queried);
  const resetDisabled = !active && page === 1 && pageSize === pageSizes[0];

  const cheques = Array.isArray(list.data?.cheques) ? list.data.cheques : [];
  const pagination = list.data?.pagination;
  const refreshCheques = () => invalidate.generalCheques(queryClient);
  // As a transition, the list stays until the entry page has loaded (no blank placeholder).
  const open = (cheque: StoredGeneralCheque) => startTransition(() => onOpenCheque(cheque as GeneralCheque));

  const remove = async () => {
    if (!deletion) return;
    setDeletingId(deletion.id);
    try {
      await deleteGeneralCheque(deletion.id);
      setPage((current) => pageAfterDelete(current, cheques.length));
      setDeletion(null);
      void refreshCheques();
    } catch (failure) {
      toast.error(errorText(failure, "Failed to delete cheque."));
    } finally {
      setDeletingId(null);
    }
  };

  const setStatus = async (cheque: StoredGeneralCheque, next: ChequeStatus) => {
    setChangingId(cheque.id);
    try {
      await saveGeneralCheque(statusChangeBody(cheque, next));
      await refreshCheques();
    } catch (failure) {
      toast.error(errorText(failure, "Failed to update cheque status."));
    } finally {
      setChangingId(null);
    }
  };

  const title = titles[mode];
  if (list.isPending && cheques.length === 0) return <LoadingScreen title={title} />;

  const payeeOptions = [
    { label: "All payees", value: allPayees },
    ...(payees.data ?? []).map((each) => ({ label: each.name, value: each.name })),
  ];
  const chequebookOptions = [
    { label: "All chequebooks", value: allChequebooks },
    ...(chequebooks.data ?? []).map((book) => ({
      label: `${book.bank ? bankName(book.bank) : ""} / ${typeof book.template?.name === "string" ? book.template.name : ""}`,
      value: book.id,
    })),
  ];
  const showing = pagination ? showingText(pagination, cheques.length) : null;

  return (
    <main data-slot="cheques-list" data-mode={mode} className="mx-auto flex w-full max-w-[90rem] flex-col gap-5 px-4 pt-6 pb-28">
      <header className="flex flex-wrap items-center justify-between gap-3">
        <h1 className="text-2xl font-semibold tracking-[-0.03em]">{title}</h1>
        {pagination ? (
          <span className="flex items-center gap-2 text-sm text-muted-foreground">
            {list.isFetching ? <Loader2 aria-label="Loading cheques" className="size-4 animate-spin" /> : null}
            {showing}
          </span>
        ) : null}
      </header>

      <section aria-label="Filters" className="grid grid-cols-1 gap-3 rounded-[1.75rem] border border-theme-100/80 bg-white/80 p-4 md:grid-cols-2 xl:grid-cols-4">
        <label className="relative flex items-center xl:col-span-2">
          <Search aria-hidden className="pointer-events-none absolute left-3 size-4 text-muted-foreground" />
          <Input
            aria-label="Search"
            className="pl-9"
            placeholder="Search payee, bank, memo, doc no, amount or status"
            value={filters.search}
            onChange={(event) => change({ search: event.target.value })}
          />
        </label>
        <Input
          aria-label="Voucher number"
          placeholder="Search by voucher number"
          value={filters.voucherNo}
          onChange={(event) => change({ voucherNo: event.target.value })}
        />
        <SearchableCombobox
          label="Payee filter"
          options={payeeOptions}
          value={filters.payee}
          placeholder="All payees"
          searchLabel="Search payees"
          emptyMessage="No saved payees found."
          icon={<UserRound aria-hidden className="size-4 text-muted-foreground" />}
          onChange={(value) => change({ payee: value })}
        />
        <SearchableCombobox
          label="Chequebook filter"
          options={chequebookOptions}
          value={filters.chequebookId}
          placeholder="All chequebooks"
          searchLabel="Search chequebooks"
          emptyMessage="No chequebooks found."
          icon={<BookOpen aria-hidden className="size-4 text-muted-foreground" />}
          onChange={(value) => change({ chequebookId: value })}
        />
        <DateRangePicker
          placeholder="Search by issue date"
          fromValue={filters.issueDateFrom}
          toValue={filters.issueDateTo}
          onChange={({ from, to }) => change({ issueDateFrom: from, issueDateTo: to })}
        />
        <DateRangePicker
          placeholder="Search by cheque date"
          fromValue={filters.chequeDateFrom}
          toValue={filters.chequeDateTo}
          onChange={({ from, to }) => change({ chequeDateFrom: from, chequeDateTo: to })}
        />
        <span className="flex gap-2">
          <Select value={filters.status} onValueChange={(value) => change({ status: value })}>
            <SelectTrigger aria-label="Status filter" className="rounded-lg border-slate-200 bg-white">
              <SelectValue placeholder="Search by status" />
            </SelectTrigger>
            <SelectContent>
              <SelectItem value={allStatuses}>All statuses</SelectItem>
              {chequeStatuses.map((each) => (
                <SelectItem key={each} value={each}>
                  {each}
                </SelectItem>
              ))}
            </SelectContent>
          </Select>
          <Button type="button" variant="outline" className="h-9" onClick={resetAll} disabled={resetDisabled}>
            Reset
          </Button>
        </span>
      </section>

      {list.isError ? <ErrorBox message={errorText(list.error, `Failed to load cheques ${mode === "directory" ? "directory" : "reconciliation"}.`)} /> : null}

      {cheques.length > 0 ? (
        <ul aria-label="Cheques" className="flex flex-col gap-3">
          {cheques.map((cheque) => {
            const tint = mode === "reconciliation" ? statusStyle(cheque.status).row : "border-theme-100/80 bg-white/80";
            return (
              <li
                key={cheque.id}
                data-slot="cheque-row"
                className={cn("flex flex-wrap items-center justify-between gap-3 rounded-[1.5rem] border p-4", tint)}
              >
                {mode === "directory" ? (
                  <button type="button" className="min-w-0 flex-1 outline-none" onClick={() => open(cheque)}>
                    <ChequeSummary cheque={cheque} badge />
                  </button>
                ) : (
                  <span className="min-w-0 flex-1">
                    <ChequeSummary cheque={cheque} />
                  </span>
                )}
                <span className="flex flex-wrap items-center gap-3">
                  <span className="font-semibold tabular-nums">{amountText(cheque)}</span>
                  {mode === "directory" ? (
                    <>
                      <ChequeStatusBadge status={cheque.status} className="hidden md:inline-flex" />
                      <Button type="button" variant="outline" size="sm" onClick={() => open(cheque)}>
                        <Eye aria-hidden />
                        View
                      </Button>
                      <Button
                        type="button"
                        variant="destructive"
                        size="sm"
                        aria-label={`Delete ${chequeTitle(cheque)}`}
                        disabled={deletingId !== null}
                        onClick={() => setDeletion(cheque)}
                      >
                        <Trash2 aria-hidden />
                        {deletingId === cheque.id ? "Deleting..." : "Delete"}
                      </Button>
                    </>
                  ) : (
                    <StatusChoice cheque={cheque} changing={changingId === cheque.id} onChange={(next) => void setStatus(cheque, next)} />
                  )}
                </span>
              </li>
            );
          })}
        </ul>
      ) : !list.isError && !list.isPending ? (
        <section className="flex flex-col items-center gap-3 rounded-[1.75rem] border border-dashed p-10 text-center">
          {active ? (
            <>
              <p className="font-medium">No cheques match this search</p>
              <Button type="button" variant="outline" onClick={resetAll}>
                Clear search
              </Button>
            </>
          ) : (
            <p className="font-medium">{emptyTexts[mode]}</p>
          )}
        </section>
      ) : null}

      {pagination ? (
        <nav aria-label="Pages" className="flex flex-wrap items-center justify-between gap-3">
          <span className="text-sm text-muted-foreground">
            Page {pagination.page} of {pagination.totalPages}
          </span>
          <span className="flex items-center gap-2">
            <Select
              value={String(pageSize)}
              onValueChange={(value) =>
                startTransition(() => {
                  setPageSize(Number(value));
                  setPage(1);
                })
              }
            >
              <SelectTrigger aria-label="Page size" className="w-32">
                <SelectValue />
              </SelectTrigger>
              <SelectContent>
                {pageSizes.map((size) => (
                  <SelectItem key={size} value={String(size)}>
                    {size} / page
                  </SelectItem>
                ))}
              </SelectContent>
            </Select>
            <Button type="button" variant="outline" disabled={!pagination.hasPreviousPage} onClick={() => setPage((current) => Math.max(1, current - 1))}>
              Previous
            </Button>
            <Button type="button" variant="outline" disabled={!pagination.hasNextPage} onClick={() => setPage((current) => current + 1)}>
              Next
            </Button>
          </span>
        </nav>
      ) : null}

      <ConfirmRemovalDialog
        open={deletion !== null}
        busy={deletingId !== null}
        title="Delete saved cheque?"
        description="This will permanently remove this saved cheque from the directory."
        actionLabel="Delete"
        onConfirm={() => void remove()}
        onClose={() => setDeletion(null)}
      />
    </main>
  );
}

export function ChequesDirectoryPage({ onOpenCheque }: { onOpenCheque: (cheque: GeneralCheque) => void }) {
  return <ChequesList mode="directory" onOpenCheque={onOpenCheque} />;
}

export function ChequesReconciliationPage({ onOpenCheque }: { onOpenCheque: (cheque: GeneralCheque) => void }) {
  return <ChequesList mode="reconciliation" onOpenCheque={onOpenCheque} />;
}
