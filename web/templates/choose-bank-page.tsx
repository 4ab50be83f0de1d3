// The first step of a cheque job: every bank, catalog and user alike, as a tile.
import { useQuery } from "@tanstack/react-query";
import { Star } from "lucide-react";
import { LoadingScreen } from "../app/frame/loading-screen.tsx";
import { BankLogoTile, bankName } from "./bank-logo.tsx";
import { ErrorBox } from "../app/widgets/error-box.tsx";
import type { Bank } from "../app/common/records.ts";
import { banksQuery } from "./template-queries.ts";
import { errorText } from "../app/common/error-text.ts";
import { NoBanks } from "./no-banks.tsx";

const templateCountOf = (bank: Bank) =>
  typeof bank.templateCount === "number" && Number.isFinite(bank.templateCount) ? bank.templateCount : 0;

function BankTile({ bank, onSelect }: { bank: Bank; onSelect: () => void }) {
  const name = bankName(bank);
  const count = templateCountOf(bank);
  return (
    <li>
      <button
        type="button"
        aria-label={name}
        onClick={onSelect}
        // The band above the logo holds the star and the count, clear of the logo's lettering.
        className="relative flex h-full w-full flex-col gap-2.5 rounded-[1.5rem] border border-theme-100/80 bg-white/88 p-2 pt-9 transition-colors outline-none hover:border-theme-300 focus-visible:ring-3 focus-visible:ring-ring/50 theme-soft-shadow"
      >
        <BankLogoTile bank={bank} className="border border-border/50" />
        {bank.source === "user" ? (
          <Star aria-hidden data-slot="user-bank-star" className="absolute top-3 left-3.5 size-4 fill-amber-400 text-amber-500" />
        ) : null}
        {count > 0 ? (
          <span
            data-slot="template-count"
            className="absolute top-2 right-2.5 flex size-6 items-center justify-center rounded-full bg-primary text-[0.7rem] font-semibold text-primary-foreground"
          >
            {count}
          </span>
        ) : null}
        <span className="line-clamp-2 px-1 pb-1 text-center text-sm leading-snug font-medium break-words">{name}</span>
      </button>
    </li>
  );
}

export function ChooseBankPage({ onSelectBank, onAddBank }: { onSelectBank: (bank: Bank) => void; onAddBank?: () => void }) {
  const { data: banks, error, isPending, isSuccess } = useQuery(banksQuery());
  if (isPending) return <LoadingScreen title="Banks" />;
  return (
    <main data-slot="choose-bank-page" className="mx-auto flex w-full max-w-[90rem] flex-col gap-5 px-4 pt-6 pb-28">
      {error ? <ErrorBox message={errorText(error, String(error))} /> : null}
      {isSuccess && banks.length === 0 ? <NoBanks onAddBank={onAddBank} /> : null}
      {banks && banks.length > 0 ? (
        <ul aria-label="Banks" className="grid grid-cols-1 gap-4 sm:grid-cols-2 lg:grid-cols-6">
          {banks.map((bank, index) => (
            <BankTile key={`${index}:${bank.id}`} bank={bank} onSelect={() => onSelectBank(bank)} />
          ))}
        </ul>
      ) : null}
    </main>
  );
}
