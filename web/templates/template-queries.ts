// The query-cache entries for banks, a bank's templates and a template's override.
// Every page that reads these keys goes through these builders, so each key always
// holds the same shape: the bare list, or the override record or null.
import { queryOptions } from "@tanstack/react-query";
import { getOverride, listBanks, listTemplates } from "../host/records-api.ts";
import type { Bank, ChequeTemplate, TemplateOverride } from "../app/common/records.ts";
import { queryKeys } from "../app/common/query-keys.ts";

const listOf = <T>(value: T[] | undefined): T[] => (Array.isArray(value) ? value : []);

export function banksQuery() {
  return queryOptions({
    queryKey: queryKeys.banks,
    queryFn: async () => listOf((await listBanks<Bank>()).banks),
  });
}

export function templatesQuery(bankId: string) {
  return queryOptions({
    queryKey: queryKeys.bankTemplates(bankId),
    queryFn: async () => listOf((await listTemplates<ChequeTemplate>(bankId)).templates),
  });
}

export function overrideQuery(templateId: string) {
  return queryOptions({
    queryKey: queryKeys.templateOverride(templateId),
    queryFn: async () => (await getOverride<TemplateOverride>(templateId)).override ?? null,
  });
}
