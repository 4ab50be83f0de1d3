// The page's second level: one bank's own cheque templates, each with its printed size
// and a way to delete it.
import { useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { ArrowLeft, FilePlus2, Pencil, Trash2 } from "lucide-react";
import { LoadingScreen } from "../app/frame/loading-screen.tsx";
import { Button } from "../app/ui/button.tsx";
import { bankName } from "./bank-logo.tsx";
import { DeleteTemplateDialog } from "./delete-template-dialog.tsx";
import { ErrorBox } from "../app/widgets/error-box.tsx";
import type { Bank, ChequeTemplate } from "../app/common/records.ts";
import { templatesQuery } from "./template-queries.ts";
import { templateSizeText } from "./template-size.ts";
import { errorText } from "../app/common/error-text.ts";

function TemplateCard({ template, onEdit, onDelete }: { template: ChequeTemplate; onEdit: () => void; onDelete: () => void }) {
  return (
    <li
      data-slot="template-card"
      className="flex flex-col gap-3 rounded-[1.75rem] border border-theme-100/80 bg-white/88 p-3 theme-soft-shadow"
    >
      <img
        src={template.imageUrl}
        alt={template.name}
        className="aspect-[2.35/1] w-full rounded-2xl border border-border/50 bg-white object-fill"
      />
      <div className="flex flex-col gap-1 px-1">
        <h2 className="line-clamp-2 text-sm font-semibold break-words">{template.name}</h2>
        <p className="text-xs text-muted-foreground">{templateSizeText(template)}</p>
      </div>
      <div className="mt-auto flex flex-wrap gap-2 px-1 pb-1">
        <Button type="button" variant="outline" size="sm" onClick={onEdit}>
          <Pencil aria-hidden />
          Edit template
        </Button>
        <Button type="button" variant="destructive" size="sm" onClick={onDelete}>
          <Trash2 aria-hidden />
          Delete template
        </Button>
      </div>
    </li>
  );
}

export function BankTemplates({
  bank,
  onBack,
  onOpenCreator,
}: {
  bank: Bank;
  onBack: () => void;
  // With a template: edit it; without: make a new one for this bank.
  onOpenCreator: (template: ChequeTemplate | null) => void;
}) {
  const { data: templates, error, isPending } = useQuery(templatesQuery(bank.id));
  const [templateToDelete, setTemplateToDelete] = useState<ChequeTemplate | null>(null);

  if (isPending) return <LoadingScreen title="Cheque Templates" />;

  const own = (templates ?? []).filter((template) => template.source === "user");
  return (
    <main data-slot="bank-templates-page" className="mx-auto flex w-full max-w-[72rem] flex-col gap-5 px-4 pt-6 pb-28">
      <header className="flex flex-wrap items-center gap-3">
        <Button type="button" variant="outline" onClick={onBack}>
          <ArrowLeft aria-hidden />
          Banks
        </Button>
        <h1 className="min-w-0 flex-1 text-2xl font-semibold tracking-[-0.03em] break-words">{bankName(bank)}</h1>
        <Button type="button" onClick={() => onOpenCreator(null)}>
          <FilePlus2 aria-hidden />
          Add template
        </Button>
      </header>
      {error ? <ErrorBox message={errorText(error, String(error))} /> : null}
      {own.length > 0 ? (
        <ul aria-label="Cheque templates" className="grid grid-cols-1 gap-4 sm:grid-cols-2 lg:grid-cols-3">
          {own.map((template, index) => (
            <TemplateCard
              key={`${index}:${template.id}`}
              template={template}
              onEdit={() => onOpenCreator(template)}
              onDelete={() => setTemplateToDelete(template)}
            />
          ))}
        </ul>
      ) : (
        <p className="rounded-[1.75rem] border border-dashed border-theme-200 p-8 text-center text-sm text-muted-foreground">
          No cheque templates.
        </p>
      )}
      <DeleteTemplateDialog template={templateToDelete} bankId={bank.id} onClose={() => setTemplateToDelete(null)} />
    </main>
  );
}
