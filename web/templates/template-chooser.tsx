// The second step of a cheque job: the chosen bank's templates, catalog and user alike,
// drawn to one common scale and sortable by size.
import { useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { ArrowLeft, Maximize2, Star } from "lucide-react";
import { LoadingScreen } from "../app/frame/loading-screen.tsx";
import { Button } from "../app/ui/button.tsx";
import { Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle } from "../app/ui/dialog.tsx";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "../app/ui/select.tsx";
import { bankInitials, bankName } from "./bank-logo.tsx";
import { ErrorBox } from "../app/widgets/error-box.tsx";
import type { Bank, ChequeTemplate } from "../app/common/records.ts";
import { templatesQuery } from "./template-queries.ts";
import {
  sortTemplates,
  templateCardLayout,
  useNaturalSizes,
  templateSizeLabel,
  type TemplateCardLayout,
  type TemplateSortMode,
} from "./template-size.ts";
import { errorText } from "../app/common/error-text.ts";

const sortChoices: { value: TemplateSortMode; label: string }[] = [
  { value: "default", label: "Default" },
  { value: "small-to-large", label: "Small to large" },
  { value: "large-to-small", label: "Large to small" },
];

function BankBand({ bank, onBack, sortMode, onSortMode }: {
  bank: Bank;
  onBack: () => void;
  sortMode: TemplateSortMode;
  onSortMode: (mode: TemplateSortMode) => void;
}) {
  const name = bankName(bank);
  return (
    <header
      data-slot="template-chooser-band"
      className="relative isolate overflow-hidden rounded-[2rem] border border-theme-100/80 bg-white/70 p-5 md:p-6"
    >
      <div aria-hidden className="absolute top-3 right-4 -z-20 flex h-32 max-w-[60%] items-start justify-end opacity-[0.14]">
        {bank.logoUrl ? (
          <img src={bank.logoUrl} alt="" className="h-full w-auto object-contain" />
        ) : (
          <span className="text-8xl font-bold tracking-[0.2em] text-theme-700">{bankInitials(name)}</span>
        )}
      </div>
      <div aria-hidden className="theme-hero-scrim absolute inset-0 -z-10 opacity-70" />
      <div className="flex flex-col items-start gap-4">
        <Button type="button" variant="outline" onClick={onBack}>
          <ArrowLeft aria-hidden />
          Banks
        </Button>
        <h1 className="max-w-full text-2xl font-semibold tracking-[-0.03em] break-words">{name}</h1>
        <Select value={sortMode} onValueChange={(value) => onSortMode(value as TemplateSortMode)}>
          <SelectTrigger aria-label="Sort templates" className="w-48 bg-white">
            <SelectValue placeholder="Sort templates" />
          </SelectTrigger>
          <SelectContent>
            {sortChoices.map((choice) => (
              <SelectItem key={choice.value} value={choice.value}>
                {choice.label}
              </SelectItem>
            ))}
          </SelectContent>
        </Select>
      </div>
    </header>
  );
}

function TemplateCard({
  template,
  layout,
  onSelect,
  onView,
}: {
  template: ChequeTemplate;
  layout: TemplateCardLayout;
  onSelect: () => void;
  onView: () => void;
}) {
  const width = `min(${layout.widthPx}px, 100%)`;
  return (
    <li data-slot="template-card" className="relative" style={{ width, flexBasis: width }}>
      <button
        type="button"
        aria-label={template.name}
        onClick={onSelect}
        className="flex w-full flex-col gap-2 rounded-[1.5rem] text-left outline-none focus-visible:ring-3 focus-visible:ring-ring/50"
      >
        <span
          className="relative block w-full overflow-hidden rounded-[1.25rem] border border-border/60 bg-white theme-soft-shadow"
          style={{ aspectRatio: layout.aspectRatio }}
        >
          <img src={template.imageUrl} alt={template.name} className="absolute inset-0 size-full object-fill" />
          <span aria-hidden className="theme-preview-scrim absolute inset-0" />
        </span>
        <span className="flex flex-col gap-0.5 px-1">
          {/* The mark stays off the picture, whose corners hold the bank's name. */}
          <span className="flex items-start gap-1.5">
            {template.source === "user" ? (
              <Star aria-hidden data-slot="user-template-star" className="mt-0.5 size-4 shrink-0 fill-amber-400 text-amber-500" />
            ) : null}
            <span className="line-clamp-2 text-sm font-medium break-words">{template.name}</span>
          </span>
          <span className="text-[0.7rem] tracking-[0.08em] text-muted-foreground uppercase">
            {templateSizeLabel(template)}
          </span>
        </span>
      </button>
      <Button
        type="button"
        variant="outline"
        size="icon-sm"
        className="absolute top-2 right-2 rounded-full bg-white/90"
        aria-label={`View ${template.name} full screen`}
        onClick={onView}
      >
        <Maximize2 aria-hidden />
      </Button>
    </li>
  );
}

export function TemplateChooser({
  bank,
  onSelectTemplate,
  onBack,
}: {
  bank: Bank;
  onSelectTemplate: (template: ChequeTemplate) => void;
  onBack: () => void;
}) {
  const { data: templates, error, isPending } = useQuery(templatesQuery(bank.id));
  const [sortMode, setSortMode] = useState<TemplateSortMode>("default");
  // The last template viewed stays in the dialog while it closes.
  const [viewing, setViewing] = useState<ChequeTemplate | null>(null);
  const [viewOpen, setViewOpen] = useState(false);
  const naturals = useNaturalSizes(templates ?? []);
  if (isPending) return <LoadingScreen title="Cheque Templates" />;

  const sorted = sortTemplates(templates ?? [], sortMode);
  return (
    <main data-slot="template-chooser" className="mx-auto flex w-full max-w-[90rem] flex-col gap-5 px-4 pt-6 pb-28">
      <BankBand bank={bank} onBack={onBack} sortMode={sortMode} onSortMode={setSortMode} />
      {error ? <ErrorBox message={errorText(error, String(error))} /> : null}
      {!error && sorted.length === 0 ? (
        <p className="text-sm text-muted-foreground">No cheque templates found for this bank.</p>
      ) : null}
      {sorted.length > 0 ? (
        <ul aria-label="Cheque templates" className="flex flex-wrap items-start gap-5">
          {sorted.map((template, index) => (
            <TemplateCard
              key={`${index}:${template.id}`}
              template={template}
              layout={templateCardLayout(template, sorted, naturals)}
              onSelect={() => onSelectTemplate(template)}
              onView={() => {
                setViewing(template);
                setViewOpen(true);
              }}
            />
          ))}
        </ul>
      ) : null}
      <Dialog open={viewOpen} onOpenChange={setViewOpen}>
        <DialogContent className="max-w-[min(92vw,72rem)]">
          {viewing ? (
            <>
              <DialogHeader className="pr-10">
                <DialogTitle>{viewing.name}</DialogTitle>
                <DialogDescription>Cheque size: {templateSizeLabel(viewing)}</DialogDescription>
              </DialogHeader>
              <img src={viewing.imageUrl} alt={viewing.name} className="max-h-[78vh] w-full object-contain" />
            </>
          ) : null}
        </DialogContent>
      </Dialog>
    </main>
  );
}
