// The "Templates & Banks" page: the workspace's banks, and for a chosen bank its own
// cheque templates. Catalog banks and templates are read-only here.
import { useState } from "react";
import { BankList } from "./bank-list.tsx";
import { BankTemplates } from "./bank-templates.tsx";
import type { Bank } from "../app/common/records.ts";

export function TemplatesAndBanksPage() {
  const [selectedBank, setSelectedBank] = useState<Bank | null>(null);
  if (selectedBank) return <BankTemplates bank={selectedBank} onBack={() => setSelectedBank(null)} />;
  return <BankList onSelectBank={setSelectedBank} />;
}
