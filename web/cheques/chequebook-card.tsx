// One saved chequebook drawn on its template's picture; the card opens it, its corner
// buttons edit or remove it.
import { Pencil, Trash2 } from "lucide-react";
import { Button } from "../app/ui/button.tsx";
import { cn } from "../app/ui/cn.ts";
import { bankInitials, bankName } from "../templates/bank-logo.tsx";
import { chequeNumbersText, leavesText, removedPart, removedPartText, type StoredChequebook } from "./chequebook-model.ts";

export const chequebookTitle = (chequebook: StoredChequebook): string => {
  if (typeof chequebook.template?.name === "string") return chequebook.template.name;
  return removedPart(chequebook) === null ? "" : "Template removed";
};

function Tile({ label, value, wide = false }: { label: string; value: string; wide?: boolean }) {
  return (
    <span className={cn("flex min-w-0 flex-col", wide && "col-span-2", "gap-0.5 rounded-2xl bg-white/12 px-3 py-2 backdrop-blur-sm")}>
      <span className="text-[0.65rem] tracking-[0.12em] text-white/75 uppercase">{label}</span>
      <span className="truncate text-sm font-semibold text-white">{value}</span>
    </span>
  );
}

function BankMark({ chequebook }: { chequebook: StoredChequebook }) {
  const bank = chequebook.bank;
  if (bank?.logoUrl) {
    return (
      <span aria-hidden className="absolute top-4 left-4 flex h-9 max-w-24 items-center rounded-lg bg-white/85 px-2 opacity-60">
        <img src={bank.logoUrl} alt="" className="max-h-7 w-auto object-contain" />
      </span>
    );
  }
  return (
    <span aria-hidden className="absolute top-4 left-4 text-2xl font-bold tracking-[0.2em] text-white/35">
      {bankInitials(bank ? bankName(bank) : "")}
    </span>
  );
}

export function ChequebookCard({
  chequebook,
  onOpen,
  onEdit,
  onRemove,
}: {
  chequebook: StoredChequebook;
  onOpen: () => void;
  onEdit: () => void;
  onRemove: () => void;
}) {
  const title = chequebookTitle(chequebook);
  const account = typeof chequebook.accountNumber === "string" ? chequebook.accountNumber : "";
  // Without its bank or template the chequebook cannot draw a cheque: the card says why and
  // leads to the form that gives it new ones instead of to the entry.
  const removed = removedPart(chequebook);
  return (
    <li data-slot="chequebook-card" className="relative isolate min-w-0">
      <button
        type="button"
        aria-label={removed ? `Choose another bank and template for ${title}` : `Open ${title}`}
        onClick={removed ? onEdit : onOpen}
        className="relative isolate flex min-h-64 w-full flex-col justify-end gap-3 overflow-hidden rounded-[1.75rem] bg-theme-800 p-5 pt-16 text-left theme-soft-shadow outline-none focus-visible:ring-3 focus-visible:ring-ring/50"
      >
        {chequebook.template?.imageUrl ? (
          <img src={chequebook.template.imageUrl} alt="" className="absolute inset-0 -z-20 size-full object-cover" />
        ) : null}
        <span aria-hidden className="absolute inset-0 -z-10 bg-linear-to-t from-theme-900/95 via-theme-800/85 to-theme-700/45" />
        <BankMark chequebook={chequebook} />
        <span className="flex min-w-0 flex-col gap-0.5">
          <span className="line-clamp-2 text-lg font-semibold break-words text-white">{title}</span>
          <span className="truncate text-sm text-white/80">{chequebook.bank ? bankName(chequebook.bank) : "Bank removed"}</span>
        </span>
        {removed ? (
          <span role="note" className="rounded-2xl bg-white/90 px-3 py-2 text-sm text-destructive">
            {removedPartText[removed]} Edit the chequebook to choose another bank and template.
          </span>
        ) : null}
        <span className="grid grid-cols-2 gap-2">
          <Tile label="Account" value={account} wide />
          <Tile label="Cheques" value={chequeNumbersText(chequebook)} />
          <Tile label="Leaves" value={leavesText(chequebook)} />
        </span>
      </button>
      <span className="absolute top-3 right-3 flex gap-1.5">
        <Button
          type="button"
          variant="outline"
          size="icon-sm"
          className="rounded-full bg-white/90"
          aria-label={`Edit ${title}`}
          onClick={onEdit}
        >
          <Pencil aria-hidden />
        </Button>
        <Button
          type="button"
          variant="outline"
          size="icon-sm"
          className="rounded-full bg-white/90 text-destructive hover:text-destructive"
          aria-label={`Remove ${title}`}
          onClick={onRemove}
        >
          <Trash2 aria-hidden />
        </Button>
      </span>
    </li>
  );
}
