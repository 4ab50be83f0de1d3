// "Edit Template" for the pages that print: opens the override editor on the template
// with its current override, stores what the user applies (or removes the override on
// "Reset") and reports the outcome with a notice.
import { useQueryClient } from "@tanstack/react-query";
import { toast } from "sonner";
import { applyTemplateOverride } from "../template-model.ts";
import { type ChequeTemplate, type TemplateOverride } from "../../app/common/records.ts";
import { errorText } from "../../app/common/error-text.ts";
import { resetTemplateOverride, saveTemplateOverride } from "./override-saving.ts";
import { TemplateOverrideEditor } from "./template-override-editor.tsx";

/** The change being stored: an override, or null while a reset is on its way. */
export interface PendingOverride {
  templateId: string;
  override: TemplateOverride | null;
}

export interface TemplateOverrideDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  // The template as stored and its current override (null when it has none).
  template: ChequeTemplate;
  override: TemplateOverride | null;
  // Called with the change as soon as it is sent, and with null once the host has answered.
  onPendingChange?: (pending: PendingOverride | null) => void;
  onApplied?: (override: TemplateOverride) => void;
  onReset?: () => void;
}

export function TemplateOverrideDialog({ open, onOpenChange, template, override, onPendingChange, onApplied, onReset }: TemplateOverrideDialogProps) {
  const queryClient = useQueryClient();

  const apply = async (edited: ChequeTemplate) => {
    const pending: TemplateOverride = { templateId: template.id, fontSize: edited.fontSize, fields: edited.fields };
    onPendingChange?.({ templateId: template.id, override: pending });
    try {
      const stored = await saveTemplateOverride(queryClient, template, pending);
      toast.success("Template updated.");
      onApplied?.(stored);
    } catch (error) {
      toast.error(errorText(error, "Failed to update template."));
    } finally {
      onPendingChange?.(null);
    }
  };

  const reset = async () => {
    onPendingChange?.({ templateId: template.id, override: null });
    try {
      await resetTemplateOverride(queryClient, template);
      toast.success("Template reset.");
      onReset?.();
    } catch (error) {
      toast.error(errorText(error, "Failed to reset template."));
    } finally {
      onPendingChange?.(null);
    }
  };

  if (!open) return null;
  return (
    <TemplateOverrideEditor
      open={open}
      onOpenChange={onOpenChange}
      template={applyTemplateOverride(template, override)}
      onApply={(edited) => void apply(edited)}
      onReset={() => void reset()}
    />
  );
}
