// Endpoint wrappers of the record contract, the same in both deployments. Records are
// passed through as the owning pages shape them; the checks here run before anything
// is sent.
import type { Payee, PayeeValues } from "../app/common/records.ts";
import { apiRequest, withQuery } from "./api-client.ts";
import { normalizeName, trimToNull } from "../app/common/names.ts";

type ApiRecord = Record<string, unknown>;

export function toPayee(payee: ApiRecord): Payee {
  return {
    id: payee.id as string,
    name: payee.name as string,
    phone: (payee.phone as string | undefined) ?? null,
    address: (payee.address as string | undefined) ?? null,
    createdAt: payee.createdAt as string,
    updatedAt: payee.updatedAt as string,
  };
}

export function validateChequebookRange(chequebook: ApiRecord): void {
  const { startingChequeNumber: start, endingChequeNumber: end } = chequebook;
  if (typeof start === "number" && typeof end === "number" && end < start) {
    throw new Error("The ending cheque number must not be lower than the starting cheque number.");
  }
}

export function updateAccount(changes: {
  companyAddress?: string;
  companyLogoUrl?: string | null;
  companyLogoKey?: string | null;
  removeCompanyLogo?: boolean;
}): Promise<{ registration: unknown }> {
  return apiRequest("PUT", "/api/app/account", changes);
}

// Banks.

function bankToSend<B extends { name: string }>(bank: B): B {
  const name = normalizeName(bank.name ?? "");
  if (name.length < 2) throw new Error("Bank name must be at least 2 characters.");
  return { ...bank, name };
}

export function listBanks<B = ApiRecord>(): Promise<{ banks: B[] }> {
  return apiRequest("GET", "/api/app/banks");
}

export async function createBank<B extends { name: string }>(bank: B): Promise<B & { id: string }> {
  const body = bankToSend(bank);
  return (await apiRequest<{ bank: B & { id: string } }>("POST", "/api/app/banks", body)).bank;
}

export async function updateBank<B extends { id: string; name: string }>(bank: B): Promise<B> {
  const body = bankToSend(bank);
  return (await apiRequest<{ bank: B }>("PUT", "/api/app/banks", body)).bank;
}

export async function deleteBank(bankId: string, safetyPassword?: string): Promise<void> {
  const body: ApiRecord = { bankId };
  if (safetyPassword !== undefined) body.safetyPassword = safetyPassword;
  await apiRequest("DELETE", "/api/app/banks", body);
}

// Cheque templates and their overrides.

function templateToSend<T extends { name: string; currency?: string; imageUrl?: string | null }>(
  template: T,
  safetyPassword: string | undefined,
): ApiRecord {
  const name = (template.name ?? "").trim();
  if (!name) throw new Error("Please enter the cheque template name.");
  if (name.length < 2) throw new Error("Cheque template name must be at least 2 characters.");
  if (!template.imageUrl) throw new Error("A cheque image is required.");
  const body: ApiRecord = { ...template, name, currency: (template.currency ?? "").trim().toUpperCase() };
  if (safetyPassword !== undefined) body.safetyPassword = safetyPassword;
  return body;
}

export function listTemplates<T = ApiRecord>(bankId: string): Promise<{ templates: T[] }> {
  return apiRequest("GET", `/api/app/cheque-templates?bankId=${encodeURIComponent(bankId)}`);
}

export async function createTemplate<T extends { name: string; currency?: string; imageUrl?: string | null }>(
  template: T,
  safetyPassword?: string,
): Promise<T & { id: string }> {
  const body = templateToSend(template, safetyPassword);
  return (await apiRequest<{ template: T & { id: string } }>("POST", "/api/app/cheque-templates", body)).template;
}

export async function updateTemplate<T extends { name: string; currency?: string; imageUrl?: string | null }>(
  templateId: string,
  template: T,
  safetyPassword?: string,
): Promise<T & { id: string }> {
  const body = { templateId, ...templateToSend(template, safetyPassword) };
  return (await apiRequest<{ template: T & { id: string } }>("PUT", "/api/app/cheque-templates", body)).template;
}

export async function deleteTemplate(templateId: string, safetyPassword?: string): Promise<void> {
  const body: ApiRecord = { templateId };
  if (safetyPassword !== undefined) body.safetyPassword = safetyPassword;
  await apiRequest("DELETE", "/api/app/cheque-templates", body);
}

export function getOverride<O = ApiRecord>(templateId: string): Promise<{ override: O | null }> {
  return apiRequest("GET", `/api/app/template-overrides?templateId=${encodeURIComponent(templateId)}`);
}

export function saveOverride<O extends { templateId: string }>(override: O): Promise<{ override: O }> {
  return apiRequest("PUT", "/api/app/template-overrides", override);
}

export function deleteOverride(templateId: string): Promise<unknown> {
  return apiRequest("DELETE", "/api/app/template-overrides", { templateId });
}

// Payees.

function payeeToSend(fields: PayeeValues): ApiRecord {
  const name = normalizeName(fields.name ?? "");
  if (!name) throw new Error("Payee name is required.");
  return { name, phone: trimToNull(fields.phone), address: trimToNull(fields.address) };
}

export async function listPayees(): Promise<Payee[]> {
  const answer = await apiRequest<{ payees: ApiRecord[] }>("GET", "/api/app/payees");
  return answer.payees.map(toPayee);
}

export async function createPayee(fields: PayeeValues): Promise<Payee | false> {
  const answer = await apiRequest<{ payee?: ApiRecord | null }>("POST", "/api/app/payees", payeeToSend(fields));
  return answer.payee ? toPayee(answer.payee) : false;
}

export async function updatePayee(payeeId: string, fields: PayeeValues): Promise<Payee | false> {
  const answer = await apiRequest<{ payee?: ApiRecord | null }>("PUT", "/api/app/payees", { payeeId, ...payeeToSend(fields) });
  return answer.payee ? toPayee(answer.payee) : false;
}

export async function deletePayee(payeeId: string): Promise<void> {
  await apiRequest("DELETE", "/api/app/payees", { payeeId });
}

// Chequebooks and general cheques.

export function listChequebooks<C = ApiRecord>(): Promise<{ chequebooks: C[] }> {
  return apiRequest("GET", "/api/app/chequebooks");
}

export async function createChequebook<C extends ApiRecord>(chequebook: C): Promise<C & { id: string }> {
  validateChequebookRange(chequebook);
  return (await apiRequest<{ chequebook: C & { id: string } }>("POST", "/api/app/chequebooks", chequebook)).chequebook;
}

export async function updateChequebook<C extends ApiRecord & { chequebookId: string }>(chequebook: C): Promise<C> {
  validateChequebookRange(chequebook);
  return (await apiRequest<{ chequebook: C }>("PUT", "/api/app/chequebooks", chequebook)).chequebook;
}

export async function deleteChequebook(chequebookId: string): Promise<void> {
  await apiRequest("DELETE", "/api/app/chequebooks", { chequebookId });
}

export function listGeneralCheques<A = ApiRecord>(filters: Record<string, unknown>): Promise<A> {
  return apiRequest("GET", withQuery("/api/app/general-cheques", filters));
}

export function saveGeneralCheque<C extends { id?: string | null }>(cheque: C): Promise<{ cheque: C & { id: string } }> {
  return apiRequest(cheque.id ? "PUT" : "POST", "/api/app/general-cheques", cheque);
}

export async function deleteGeneralCheque(generalChequeId: string): Promise<void> {
  await apiRequest("DELETE", "/api/app/general-cheques", { generalChequeId });
}

// Cheque jobs and payment vouchers.

export function listChequeJobs<A = ApiRecord>(filters: Record<string, unknown>): Promise<A> {
  return apiRequest("GET", withQuery("/api/app/cheque-jobs", filters));
}

export function saveChequeJob<J extends ApiRecord>(job: J): Promise<{ job: J & { id: string } }> {
  return apiRequest("POST", "/api/app/cheque-jobs", job);
}

export function deleteChequeJob(jobId: string): Promise<unknown> {
  return apiRequest("DELETE", "/api/app/cheque-jobs", { jobId });
}

export function listVouchers<V = ApiRecord>(): Promise<{ jobs: V[] }> {
  return apiRequest("GET", "/api/app/payment-vouchers");
}

export function createVoucher<V extends ApiRecord>(voucher: V): Promise<{ job: (V & { id: string }) | null }> {
  return apiRequest("POST", "/api/app/payment-vouchers", voucher);
}
