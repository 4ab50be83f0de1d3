// The template a job draws, fits and prints on: the bank's current copy of the template
// with its current override. A job opened from the saved list starts from these too, not
// from the copy stored with it, which is used only when the bank no longer lists the
// template.
import { useMemo } from "react";
import { useQuery } from "@tanstack/react-query";
import { drawableTemplate } from "../printing/drawable-template.ts";
import type { PendingOverride } from "../templates/override-editor/template-override-dialog.tsx";
import { applyTemplateOverride } from "../templates/template-model.ts";
import { type ChequeTemplate, type TemplateOverride } from "../app/common/records.ts";
import { overrideQuery, templatesQuery } from "../templates/template-queries.ts";

export interface JobTemplate {
  /** The template without its override: what the override editor starts from. */
  baseTemplate: ChequeTemplate;
  override: TemplateOverride | null;
  /** With the override applied and usable sizes: what every cheque of the job is drawn on. */
  effectiveTemplate: ChequeTemplate;
  isLoading: boolean;
}

/** An override change on its way to the host shows at once; its answer replaces it. */
export function useJobTemplate(bankId: string, given: ChequeTemplate, pending: PendingOverride | null): JobTemplate {
  const templates = useQuery(templatesQuery(bankId));
  const stored = useQuery(overrideQuery(given.id));
  const baseTemplate = templates.data?.find((template) => template.id === given.id) ?? given;
  const override = pending?.templateId === given.id ? pending.override : (stored.data ?? null);
  const effectiveTemplate = useMemo(() => drawableTemplate(applyTemplateOverride(baseTemplate, override)), [baseTemplate, override]);
  return { baseTemplate, override, effectiveTemplate, isLoading: templates.isPending || stored.isPending };
}
