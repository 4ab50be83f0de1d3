// Chequebook records as the pages read them, the cheque-number range of the form, and
// the body the form sends.
import { queryOptions } from "@tanstack/react-query";
import { listChequebooks } from "../host/records-api.ts";
import type { Bank, ChequeTemplate } from "../app/common/records.ts";
import { queryKeys } from "../app/common/query-keys.ts";

// The host stores what the form sent and adds the chequebook's current bank and
// template when it still has them; a removed bank or template leaves its member out.
export interface StoredChequebook {
  id: string;
  bankId: string;
  templateId: string;
  accountNumber?: string;
  startingChequeNumber?: number | null;
  endingChequeNumber?: number | null;
  chequeLeafCount?: number | null;
  chequebookId?: string;
  createdAt?: string;
  updatedAt?: string;
  bank?: Bank | null;
  template?: ChequeTemplate | null;
}

export type ChequebookFields = {
  bankId: string;
  templateId: string;
  accountNumber: string;
  startingChequeNumber?: number;
  endingChequeNumber?: number;
  chequeLeafCount?: number;
};

export type ChequebookUpdate = { chequebookId: string } & ChequebookFields;

export function chequebooksQuery() {
  return queryOptions({
    queryKey: queryKeys.chequebooks,
    queryFn: async () => {
      const { chequebooks } = await listChequebooks<StoredChequebook>();
      return Array.isArray(chequebooks) ? chequebooks : [];
    },
  });
}

// Stored numbers may be missing or of another type; only a number counts.
export const storedNumber = (value: unknown): number | null =>
  typeof value === "number" && Number.isFinite(value) ? value : null;

const isFilled = (text: string) => text.trim() !== "";

export interface ChequeRange {
  valid: boolean;
  // end − start + 1 for a valid, filled range; null otherwise.
  leafCount: number | null;
}

// Both texts empty is a valid, open range; otherwise both must be whole numbers with
// 1 ≤ start ≤ end.
export function chequeRange(startText: string, endText: string): ChequeRange {
  const [startFilled, endFilled] = [isFilled(startText), isFilled(endText)];
  if (!startFilled && !endFilled) return { valid: true, leafCount: null };
  if (!startFilled || !endFilled) return { valid: false, leafCount: null };
  const [start, end] = [Number(startText), Number(endText)];
  const valid = Number.isInteger(start) && Number.isInteger(end) && start >= 1 && end >= start;
  return { valid, leafCount: valid ? end - start + 1 : null };
}

export interface ChequebookDraft {
  bankId: string | null;
  templateId: string;
  accountNumber: string;
  startText: string;
  endText: string;
  // The leaf count of the chequebook being edited, kept when no range is set.
  storedLeafCount: number | null;
}

export function leavesOf(draft: ChequebookDraft): number | null {
  return chequeRange(draft.startText, draft.endText).leafCount ?? draft.storedLeafCount;
}

export function canSubmit(draft: ChequebookDraft): boolean {
  return (
    draft.bankId !== null &&
    draft.accountNumber.trim() !== "" &&
    draft.templateId !== "" &&
    chequeRange(draft.startText, draft.endText).valid
  );
}

// Numbers go out only when typed, the leaf count only when there is one.
export function chequebookFields(draft: ChequebookDraft): ChequebookFields {
  const fields: ChequebookFields = {
    bankId: draft.bankId ?? "",
    templateId: draft.templateId,
    accountNumber: draft.accountNumber.trim(),
  };
  if (isFilled(draft.startText)) fields.startingChequeNumber = Number(draft.startText);
  if (isFilled(draft.endText)) fields.endingChequeNumber = Number(draft.endText);
  const leaves = leavesOf(draft);
  if (leaves !== null) fields.chequeLeafCount = leaves;
  return fields;
}

// The "Cheques" tile of a chequebook card.
export function chequeNumbersText(chequebook: Pick<StoredChequebook, "startingChequeNumber" | "endingChequeNumber">): string {
  const start = storedNumber(chequebook.startingChequeNumber);
  const end = storedNumber(chequebook.endingChequeNumber);
  return start !== null && end !== null ? `${start}-${end}` : "Not set";
}

export function leavesText(chequebook: Pick<StoredChequebook, "chequeLeafCount">): string {
  const leaves = storedNumber(chequebook.chequeLeafCount);
  return leaves !== null ? String(leaves) : "Not set";
}

// Which of a chequebook's bank and template is gone from the store; a chequebook without
// either cannot draw a cheque until it is edited to another bank and template.
export type RemovedPart = "bank" | "template";

export function removedPart(chequebook: { bank?: unknown; template?: unknown }): RemovedPart | null {
  const present = (value: unknown) => typeof value === "object" && value !== null;
  if (!present(chequebook.bank)) return "bank";
  if (!present(chequebook.template)) return "template";
  return null;
}

export const removedPartText: Record<RemovedPart, string> = {
  bank: "The bank of this chequebook was removed from Templates & Banks.",
  template: "The cheque template of this chequebook was removed from Templates & Banks.",
};
