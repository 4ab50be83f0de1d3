// The template a job draws, fits and prints on: the bank's current copy of the template
// with its current override. A job opened from the saved list starts from these too, not
// from the copy stored with it, which is used only when the bank no longer lists the
// template.
import { useMemo } from "react";
import { useQuery } from "@tanstack/react-query";
import { drawableTemplate } from "../printing/drawable-template.ts";
import { applyTemplateOverride, type ChequeTemplate } from "../templates/template-model.ts";
import { overrideQuery, templatesQuery } from "../templates/template-queries.ts";

export interface JobTemplate {
  /** The template without its override: what the override editor starts from. */
  baseTemplate: ChequeTemplate;
  /** With the override applied and usable sizes: what every cheque of the job is drawn on. */
  effectiveTemplate: ChequeTemplate;
  isLoading: boolean;
}

export function useJobTemplate(bankId: string, given: ChequeTemplate): JobTemplate {
  const templates = useQuery(templatesQuery(bankId));
  const override = useQuery(overrideQuery(given.id));
  const listed = templates.data?.find((template) => template.id === given.id);
  const baseTemplate = listed ?? given;
  const chosenOverride = override.data ?? null;
  const effectiveTemplate = useMemo(
    () => drawableTemplate(applyTemplateOverride(baseTemplate, chosenOverride)),
    [baseTemplate, chosenOverride],
  );
  return { baseTemplate, effectiveTemplate, isLoading: templates.isPending || override.isPending };
}
