// The records every page shares, as the host stores them. Pages read the members
// they need; the host keeps unknown members as sent.
import type { CaseMode } from "../cheque-maths/case-mode.ts";
import type { DateFormat } from "./dates.ts";

// The host stores bank bodies as sent and lets an update set any of them to null, so
// only the id is certain.
export interface Bank {
  id: string;
  name?: string | null;
  logoUrl?: string | null;
  logoKey?: string | null;
  source?: string;
  templateCount?: number;
  customTemplateCount?: number;
  isUserBank?: boolean;
  sortOrder?: number | null;
  active?: boolean;
  description?: string;
}

export const templateFieldKeys = [
  "payee",
  "payee_line_2",
  "amount_words_line_1",
  "amount_words_line_2",
  "amount_numbers",
  "date",
  "crossing",
  "memo",
] as const;

export type TemplateFieldKey = (typeof templateFieldKeys)[number];

export interface TemplateField {
  // One of `templateFieldKeys`; other keys are carried along and print nothing.
  key: string;
  label: string;
  // Fractions of the template image's width and height.
  x: number;
  y: number;
  width: number;
  height: number;
  visible: boolean;
  fontSize?: number;
  caseMode?: CaseMode;
  dateFormat?: DateFormat;
}

export interface ChequeTemplate {
  id: string;
  name: string;
  bankId: string;
  bankLabel?: string | null;
  currency: string;
  decimalPlaces: number;
  imageUrl: string;
  imageWidth: number;
  imageHeight: number;
  // The geometry may be missing on older records; drawing falls back for each value.
  chequeWidthMm?: number;
  chequeHeightMm?: number;
  pageWidthMm?: number;
  pageHeightMm?: number;
  offsetLeftMm?: number;
  offsetTopMm?: number;
  fontSize: number;
  fields: TemplateField[];
  imageKey?: string | null;
  originalImageUrl?: string | null;
  originalImageKey?: string | null;
  originalImageWidth?: number | null;
  originalImageHeight?: number | null;
  originalImageDpiX?: number | null;
  originalImageDpiY?: number | null;
  source?: string;
  sortOrder?: number | null;
}

export interface TemplateOverride {
  templateId: string;
  fontSize: number;
  fields: TemplateField[];
}

export interface ChequeJob {
  id: string;
  bank: Bank;
  template: ChequeTemplate;
}

// A chequebook's or saved cheque's bank and template may be gone from the store: the host
// then answers the member absent or null.
export interface Chequebook {
  id: string;
  bank?: Bank | null;
  template?: ChequeTemplate | null;
  startingChequeNumber: unknown;
  endingChequeNumber: unknown;
}

export interface GeneralCheque {
  chequebookId: string;
  bank?: Bank | null;
  template?: ChequeTemplate | null;
}

export interface Payee {
  id: string;
  name: string;
  phone: string | null;
  address: string | null;
  createdAt: string;
  updatedAt: string;
}

export interface PayeeValues {
  name: string;
  phone: string;
  address: string;
}

/** One line of a general cheque's payment details, on its voucher too. */
export interface PaymentDetail {
  id: string;
  docNo: string;
  date: string;
  refNo: string;
  description: string;
  amount: string;
}

/** Where a page of a paged list stands, as the host answers it. */
export interface Pagination {
  page: number;
  pageSize: number;
  total: number;
  totalPages: number;
  hasPreviousPage: boolean;
  hasNextPage: boolean;
}
