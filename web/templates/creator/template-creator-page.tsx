// The page around the template creator: the bank list it offers, a way back, and the
// refresh of the bank and template lists after a save.
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { ArrowLeft } from "lucide-react";
import { LoadingScreen } from "../../app/frame/loading-screen.tsx";
import { Button } from "../../app/ui/button.tsx";
import { Card, CardHeader } from "../../app/ui/card.tsx";
import { bankName } from "../bank-logo.tsx";
import { errorText } from "../../app/common/error-text.ts";
import type { Bank, ChequeTemplate } from "../../app/common/records.ts";
import { banksQuery } from "../template-queries.ts";
import { TemplateCreator } from "./template-creator.tsx";
import { invalidate } from "../../app/common/query-keys.ts";

export function TemplateCreatorPage({ bank, template, onBack }: { bank: Bank; template?: ChequeTemplate | null; onBack: () => void }) {
  const queryClient = useQueryClient();
  const { data: banks, error, isPending } = useQuery(banksQuery());
  const editing = Boolean(template);
  if (isPending) return <LoadingScreen title={editing ? "Edit Template" : "Create Template"} />;

  const saved = async () => {
    await invalidate.banksAndTemplates(queryClient);
    onBack();
  };

  return (
    <main data-slot="template-creator-page" className="mx-auto flex w-full max-w-[80rem] flex-col gap-5 px-4 pt-6 pb-28">
      <Card>
        <CardHeader>
          <div className="flex flex-wrap items-center gap-3">
            <Button type="button" variant="outline" onClick={onBack}>
              <ArrowLeft aria-hidden />
              Back
            </Button>
            <div className="grid min-w-0 gap-0.5">
              <h1 className="text-xl font-semibold tracking-[-0.03em]">{editing ? "Edit cheque template" : "Create cheque template"}</h1>
              <p className="text-sm break-words text-muted-foreground">{bankName(bank)}</p>
            </div>
          </div>
        </CardHeader>
      </Card>
      <TemplateCreator
        banks={banks ?? []}
        initialError={error ? errorText(error, String(error)) : undefined}
        mode={editing ? "edit" : "create"}
        initialTemplate={template}
        initialBankId={bank.id}
        onSaved={saved}
      />
    </main>
  );
}
