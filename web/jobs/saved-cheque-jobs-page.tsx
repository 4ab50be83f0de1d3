// "Saved Cheque Jobs": the saved jobs page by page, with a search, a bank filter and a
// creation-date range; a card opens its job in the editor, its bin deletes it.
import { useDeferredValue, useState } from "react";
import { keepPreviousData, useQuery, useQueryClient } from "@tanstack/react-query";
import { Eye, Loader, Trash2 } from "lucide-react";
import { toast } from "sonner";
import { ConfirmRemovalDialog } from "../app/widgets/confirm-removal-dialog.tsx";
import { DateRangePicker } from "../app/widgets/date-range-picker.tsx";
import { errorText } from "../app/common/error-text.ts";
import { LoadingScreen } from "../app/frame/loading-screen.tsx";
import type { ChequeJob, Pagination } from "../app/common/records.ts";
import { Button } from "../app/ui/button.tsx";
import { Input } from "../app/ui/input.tsx";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "../app/ui/select.tsx";
import { deleteChequeJob, listChequeJobs } from "../host/records-api.ts";
import { ErrorBox } from "../app/widgets/error-box.tsx";
import { invalidate, queryKeys } from "../app/common/query-keys.ts";
import {
  allBanks,
  cardFacts,
  hasJobFilters,
  noJobFilters,
  savedJobsQuery,
  savedJobSubtitle,
  savedJobTitle,
  shownRange,
  storedChequeCount,
  textOf,
  type SavedJobsFilters,
} from "./saved-lists-model.ts";

type StoredJob = Record<string, unknown> & { id: string };

interface ChequeJobsAnswer {
  filters?: { options?: { banks?: { id: string; name: string }[] } };
  jobs: StoredJob[];
  pagination?: Pagination;
}

const pageSizes = [10, 20, 50];

// The editor needs the job's bank and template; a stored job without them cannot open.
function openableJob(job: StoredJob): ChequeJob | null {
  const hasId = (value: unknown) => typeof value === "object" && value !== null && typeof (value as { id?: unknown }).id === "string";
  return hasId(job.bank) && hasId(job.template) ? (job as unknown as ChequeJob) : null;
}

function JobCard({
  job,
  onOpen,
  onDelete,
}: {
  job: StoredJob;
  onOpen: () => void;
  onDelete: () => void;
}) {
  const title = savedJobTitle(job);
  const subtitle = savedJobSubtitle(job);
  const bankName = textOf((job.bank as { name?: unknown } | undefined)?.name);
  const templateName = textOf((job.template as { name?: unknown } | undefined)?.name);
  return (
    <article
      data-saved-job={job.id}
      className="shadow-surface-md flex cursor-pointer flex-col gap-3 rounded-4xl bg-card p-5 text-sm transition-shadow hover:shadow-lg"
      onClick={onOpen}
    >
      <div className="flex items-start justify-between gap-3">
        <div className="min-w-0">
          <h3 className="truncate text-base font-semibold">{title}</h3>
          {subtitle && <p className="truncate text-muted-foreground">{subtitle}</p>}
        </div>
        <Button
          variant="ghost"
          size="icon-sm"
          aria-label={`Delete ${title}`}
          onClick={(event) => {
            // Deleting never opens the job as well.
            event.stopPropagation();
            onDelete();
          }}
        >
          <Trash2 />
        </Button>
      </div>
      <p className="truncate text-muted-foreground">
        {bankName} / {templateName}
      </p>
      <p className="text-lg font-semibold tabular-nums">
        {textOf(job.currencyCode)} {textOf(job.amount)}
      </p>
      <div className="flex flex-wrap gap-x-4 gap-y-1 text-muted-foreground">
        {cardFacts(job, storedChequeCount(job)).map((fact, index) => (
          <span key={index}>{fact}</span>
        ))}
      </div>
      <div className="flex justify-end">
        <Button variant="outline" size="sm" onClick={(event) => (event.stopPropagation(), onOpen())}>
          <Eye />
          View
        </Button>
      </div>
    </article>
  );
}

export function SavedChequeJobsPage({ onOpenJob }: { onOpenJob: (job: ChequeJob) => void }) {
  const queryClient = useQueryClient();
  const [filters, setFilters] = useState<SavedJobsFilters>(noJobFilters);
  const [page, setPage] = useState(1);
  const [pageSize, setPageSize] = useState(10);
  const [removal, setRemoval] = useState<StoredJob | null>(null);
  const [deletingId, setDeletingId] = useState<string | null>(null);
  // The search follows the typed text at low priority; no delay of its own.
  const search = useDeferredValue(filters.search.trim());
  const query = savedJobsQuery({ ...filters, search }, page, pageSize);
  const { data, error, isPending, isFetching } = useQuery({
    queryKey: queryKeys.chequeJobPage(query),
    queryFn: () => listChequeJobs<ChequeJobsAnswer>(query),
    placeholderData: keepPreviousData,
  });

  const filtered = hasJobFilters(filters);
  const changeFilters = (changes: Partial<SavedJobsFilters>) => {
    setFilters((current) => ({ ...current, ...changes }));
    setPage(1);
  };
  const reset = () => {
    setFilters(noJobFilters);
    setPage(1);
    setPageSize(10);
  };

  const open = (job: StoredJob) => {
    const openable = openableJob(job);
    if (openable) onOpenJob(openable);
    else toast.error("This saved job has no bank or template, so it cannot be opened.");
  };

  const remove = async () => {
    if (!removal) return;
    setDeletingId(removal.id);
    try {
      await deleteChequeJob(removal.id);
    } catch (failure) {
      toast.error(errorText(failure, "Failed to delete cheque job."));
      setDeletingId(null);
      setRemoval(null);
      return;
    }
    if (jobs.length === 1 && page > 1) setPage(page - 1);
    await invalidate.chequeJobs(queryClient);
    setDeletingId(null);
    setRemoval(null);
  };

  if (isPending && !data) return <LoadingScreen title="Saved Cheque Jobs" />;
  const jobs = data?.jobs ?? [];
  const pagination = data?.pagination;
  const bankOptions = data?.filters?.options?.banks ?? [];
  const range = pagination ? shownRange(pagination.page, pagination.pageSize, jobs.length) : null;
  const removalTitle = removal ? savedJobTitle(removal) : "";

  return (
    <main className="mx-auto flex w-full max-w-7xl flex-col gap-6 p-6">
      <header className="flex flex-wrap items-center gap-3">
        <h1 className="text-2xl font-semibold">Saved Cheque Jobs</h1>
        {pagination && (
          <div className="flex items-center gap-2 text-sm text-muted-foreground">
            {isFetching && <Loader role="status" aria-label="Loading" className="size-4 animate-spin" />}
            {pagination.total > 0 && range && (
              <span>
                Showing {range.first}-{range.last} of {pagination.total}
              </span>
            )}
          </div>
        )}
      </header>

      <div className="grid gap-3 md:grid-cols-[minmax(0,2fr)_minmax(0,1fr)_minmax(0,1fr)_auto]">
        <Input
          aria-label="Search"
          placeholder="Search payee, voucher, customer and bank"
          value={filters.search}
          onChange={(event) => changeFilters({ search: event.target.value })}
        />
        <Select value={filters.bankId} onValueChange={(bankId) => changeFilters({ bankId })}>
          <SelectTrigger aria-label="Bank">
            <SelectValue placeholder="All banks" />
          </SelectTrigger>
          <SelectContent>
            <SelectItem value={allBanks}>All banks</SelectItem>
            {bankOptions.map((bank) => (
              <SelectItem key={bank.id} value={bank.id}>
                {bank.name}
              </SelectItem>
            ))}
          </SelectContent>
        </Select>
        <DateRangePicker
          fromValue={filters.createdDateFrom}
          toValue={filters.createdDateTo}
          placeholder="Search by date"
          onChange={({ from, to }) => changeFilters({ createdDateFrom: from, createdDateTo: to })}
        />
        <Button variant="outline" disabled={!filtered && page === 1 && pageSize === 10} onClick={reset}>
          Reset
        </Button>
      </div>

      {error && <ErrorBox message={errorText(error, "Failed to load cheque jobs.")} />}

      {jobs.length > 0 ? (
        <div className="grid gap-4 md:grid-cols-2 xl:grid-cols-3">
          {jobs.map((job) => (
            <JobCard key={job.id} job={job} onOpen={() => open(job)} onDelete={() => setRemoval(job)} />
          ))}
        </div>
      ) : (
        !error && (
          <div className="flex flex-col items-center gap-3 rounded-4xl border border-dashed p-10 text-center text-muted-foreground">
            {filtered ? (
              <>
                <p>No cheque jobs match these filters</p>
                <Button variant="outline" onClick={reset}>
                  Clear filters
                </Button>
              </>
            ) : (
              <p>No saved cheque jobs yet</p>
            )}
          </div>
        )
      )}

      {pagination && jobs.length > 0 && (
        <footer className="flex flex-wrap items-center justify-between gap-3 text-sm">
          <span>
            Page {page} of {pagination.totalPages}
          </span>
          <div className="flex items-center gap-2">
            <Select
              value={String(pageSize)}
              onValueChange={(size) => {
                setPageSize(Number(size));
                setPage(1);
              }}
            >
              <SelectTrigger aria-label="Page size" className="w-32">
                <SelectValue placeholder="Page size" />
              </SelectTrigger>
              <SelectContent>
                {pageSizes.map((size) => (
                  <SelectItem key={size} value={String(size)}>
                    {size} / page
                  </SelectItem>
                ))}
              </SelectContent>
            </Select>
            <Button variant="outline" disabled={!pagination.hasPreviousPage} onClick={() => setPage(page - 1)}>
              Previous
            </Button>
            <Button variant="outline" disabled={!pagination.hasNextPage} onClick={() => setPage(page + 1)}>
              Next
            </Button>
          </div>
        </footer>
      )}

      <ConfirmRemovalDialog
        open={removal !== null}
        busy={deletingId !== null}
        title="Delete saved cheque job?"
        description={`This will permanently remove ${removalTitle.toLowerCase()} from saved cheque jobs.`}
        actionLabel={deletingId !== null && deletingId === removal?.id ? "Deleting..." : "Delete"}
        onConfirm={() => void remove()}
        onClose={() => setRemoval(null)}
      />
    </main>
  );
}
