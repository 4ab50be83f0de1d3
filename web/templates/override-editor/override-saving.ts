// Storing and removing a template's override for this workspace. The cached override
// is replaced (never changed in place) and the bank's template list is refetched.
import type { QueryClient } from "@tanstack/react-query";
import { deleteOverride, saveOverride } from "../../host/records-api.ts";
import type { ChequeTemplate, TemplateOverride } from "../../app/common/records.ts";
import { invalidate, queryKeys } from "../../app/common/query-keys.ts";

type OverriddenTemplate = Pick<ChequeTemplate, "id" | "bankId">;

export async function saveTemplateOverride(
  queryClient: QueryClient,
  template: OverriddenTemplate,
  edited: Pick<TemplateOverride, "fontSize" | "fields">,
): Promise<TemplateOverride> {
  const sent: TemplateOverride = { templateId: template.id, fontSize: edited.fontSize, fields: edited.fields };
  const { override } = await saveOverride(sent);
  const stored = override ?? sent;
  queryClient.setQueryData(queryKeys.templateOverride(template.id), stored);
  await invalidate.bankTemplates(queryClient, template.bankId);
  return stored;
}

export async function resetTemplateOverride(queryClient: QueryClient, template: OverriddenTemplate): Promise<void> {
  await deleteOverride(template.id);
  queryClient.setQueryData(queryKeys.templateOverride(template.id), null);
  await invalidate.bankTemplates(queryClient, template.bankId);
}
