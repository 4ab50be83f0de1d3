// The page's first level: the banks that hold the office's own templates, with adding,
// renaming and deleting of user banks.
import { useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { FilePlus2, Pencil, Plus, Trash2 } from "lucide-react";
import { LoadingScreen } from "../app/frame/loading-screen.tsx";
import { Badge } from "../app/ui/badge.tsx";
import { Button } from "../app/ui/button.tsx";
import { BankDialog } from "./bank-dialog.tsx";
import { BankLogoTile, bankName } from "./bank-logo.tsx";
import { DeleteBankDialog } from "./delete-bank-dialog.tsx";
import { SelectBankDialog } from "./select-bank-dialog.tsx";
import { ErrorBox } from "../app/widgets/error-box.tsx";
import { errorText } from "../app/common/error-text.ts";
import type { Bank } from "../app/common/records.ts";
import { banksQuery } from "./template-queries.ts";

const countOf = (value: unknown): number => (typeof value === "number" && Number.isFinite(value) ? value : 0);

// User banks, and catalog banks that hold templates of the office's own.
const holdsOwnTemplates = (bank: Bank) => bank.source === "user" || countOf(bank.customTemplateCount) > 0;

const cornerButton = "size-8 rounded-full bg-white/95 shadow-surface-sm";

function BankCard({
  bank,
  onSelect,
  onEdit,
  onDelete,
}: {
  bank: Bank;
  onSelect: () => void;
  onEdit: () => void;
  onDelete: () => void;
}) {
  const name = bankName(bank);
  return (
    <li data-slot="bank-card" className="relative">
      <button
        type="button"
        aria-label={name}
        onClick={onSelect}
        // The band above the logo holds the corner buttons and the count, clear of the logo's lettering.
        className="flex h-full w-full flex-col gap-3 rounded-[1.75rem] border border-theme-100/80 bg-white/88 p-3 pt-13 text-left transition-colors outline-none hover:border-theme-300 focus-visible:ring-3 focus-visible:ring-ring/50 theme-soft-shadow"
      >
        <BankLogoTile bank={bank} className="border border-border/50" />
        <span className="line-clamp-2 px-1 pb-1 text-sm leading-snug font-medium break-words">{name}</span>
      </button>
      {bank.isUserBank === true ? (
        <div className="absolute top-3 left-3 flex gap-1.5">
          <Button type="button" variant="outline" size="icon-sm" className={cornerButton} aria-label={`Edit ${name}`} onClick={onEdit}>
            <Pencil aria-hidden />
          </Button>
          <Button
            type="button"
            variant="outline"
            size="icon-sm"
            className={`${cornerButton} text-destructive`}
            aria-label={`Delete ${name}`}
            onClick={onDelete}
          >
            <Trash2 aria-hidden />
          </Button>
        </div>
      ) : null}
      <Badge variant="secondary" className="pointer-events-none absolute top-4.5 right-3" title="Custom templates">
        {countOf(bank.customTemplateCount)}
      </Badge>
    </li>
  );
}

export function BankList({ onSelectBank, onCreateTemplate }: { onSelectBank: (bank: Bank) => void; onCreateTemplate: (bank: Bank) => void }) {
  const { data: banks, error, isPending, isSuccess } = useQuery(banksQuery());
  const [dialogOpen, setDialogOpen] = useState(false);
  const [dialogBank, setDialogBank] = useState<Bank | null>(null);
  const [bankToDelete, setBankToDelete] = useState<Bank | null>(null);
  const [choosingBank, setChoosingBank] = useState(false);

  if (isPending) return <LoadingScreen title="Templates & Banks" />;

  const openDialog = (bank: Bank | null) => {
    setDialogBank(bank);
    setDialogOpen(true);
  };
  const shown = (banks ?? []).filter(holdsOwnTemplates);

  return (
    <main data-slot="templates-banks-page" className="mx-auto flex w-full max-w-[72rem] flex-col gap-5 px-4 pt-6 pb-28">
      <header className="flex flex-wrap items-center justify-between gap-3">
        <h1 className="text-2xl font-semibold tracking-[-0.03em]">Templates &amp; Banks</h1>
        <div className="flex flex-wrap gap-2">
          <Button type="button" variant="outline" onClick={() => openDialog(null)}>
            <Plus aria-hidden />
            Add bank
          </Button>
          <Button type="button" onClick={() => setChoosingBank(true)}>
            <FilePlus2 aria-hidden />
            Add cheque template
          </Button>
        </div>
      </header>
      {error ? <ErrorBox message={errorText(error, String(error))} /> : null}
      {isSuccess && banks.length === 0 ? (
        <p className="text-sm text-muted-foreground">No banks available yet. Add a bank to start saving cheque templates.</p>
      ) : null}
      {shown.length > 0 ? (
        <ul aria-label="Banks" className="grid grid-cols-2 gap-4 sm:grid-cols-3 lg:grid-cols-4">
          {shown.map((bank, index) => (
            <BankCard
              key={`${index}:${bank.id}`}
              bank={bank}
              onSelect={() => onSelectBank(bank)}
              onEdit={() => openDialog(bank)}
              onDelete={() => setBankToDelete(bank)}
            />
          ))}
        </ul>
      ) : (
        <p className="rounded-[1.75rem] border border-dashed border-theme-200 p-8 text-center text-sm text-muted-foreground">
          No custom banks or templates yet
        </p>
      )}
      <BankDialog open={dialogOpen} onOpenChange={setDialogOpen} bank={dialogBank} />
      <DeleteBankDialog bank={bankToDelete} onClose={() => setBankToDelete(null)} />
      <SelectBankDialog open={choosingBank} onOpenChange={setChoosingBank} banks={banks ?? []} onSelect={onCreateTemplate} />
    </main>
  );
}
