// The "Templates & Banks" page: the workspace's banks, for a chosen bank its own cheque
// templates, and the template creator. Catalog banks and templates are read-only here.
import { useState } from "react";
import { BankList } from "./bank-list.tsx";
import { BankTemplates } from "./bank-templates.tsx";
import { TemplateCreatorPage } from "./creator/template-creator-page.tsx";
import type { Bank, ChequeTemplate } from "../app/common/records.ts";

interface CreatorTarget {
  bank: Bank;
  template: ChequeTemplate | null;
}

export function TemplatesAndBanksPage() {
  const [selectedBank, setSelectedBank] = useState<Bank | null>(null);
  const [creatorTarget, setCreatorTarget] = useState<CreatorTarget | null>(null);
  const openCreator = (bank: Bank, template: ChequeTemplate | null = null) => setCreatorTarget({ bank, template });

  if (creatorTarget) {
    return <TemplateCreatorPage bank={creatorTarget.bank} template={creatorTarget.template} onBack={() => setCreatorTarget(null)} />;
  }
  if (selectedBank) {
    return <BankTemplates bank={selectedBank} onBack={() => setSelectedBank(null)} onOpenCreator={(template) => openCreator(selectedBank, template)} />;
  }
  return (
    <BankList
      onSelectBank={setSelectedBank}
      onCreateTemplate={(bank) => {
        setSelectedBank(bank);
        openCreator(bank);
      }}
    />
  );
}
