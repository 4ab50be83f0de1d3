// Every query-cache key of the front end, and the invalidations that follow a change. A
// key written wrong leaves a list stale with no error, so keys are written only here.
// Keys sharing a first element form a family: invalidating the family's prefix reaches
// every entry below it.
import type { QueryClient } from "@tanstack/react-query";

export const queryKeys = {
  banks: ["banks"] as const,
  // Every bank's template list.
  templates: ["cheque-templates"] as const,
  bankTemplates: (bankId: string) => ["cheque-templates", bankId] as const,
  templateOverride: (templateId: string) => ["template-override", templateId] as const,
  chequebooks: ["chequebooks"] as const,
  // The cheque entry's per-chequebook list and both cheque lists.
  generalCheques: ["general-cheques"] as const,
  chequebookCheques: (chequebookId: string) => ["general-cheques", chequebookId] as const,
  generalChequePage: (mode: string, request: unknown) => ["general-cheques", mode, request] as const,
  payees: ["payees"] as const,
  chequeJobs: ["cheque-jobs"] as const,
  chequeJobPage: (query: unknown) => ["cheque-jobs", query] as const,
  paymentVouchers: ["payment-vouchers"] as const,
  systemPrinters: ["system-printers"] as const,
  privateHostStatus: ["private-host", "status"] as const,
};

export const invalidate = {
  banks: (client: QueryClient) => client.invalidateQueries({ queryKey: queryKeys.banks }),
  // After the catalog changes: every bank and every bank's templates.
  banksAndTemplates: (client: QueryClient) =>
    Promise.all([
      client.invalidateQueries({ queryKey: queryKeys.banks }),
      client.invalidateQueries({ queryKey: queryKeys.templates }),
    ]),
  bankTemplates: (client: QueryClient, bankId: string) =>
    client.invalidateQueries({ queryKey: queryKeys.bankTemplates(bankId) }),
  chequebooks: (client: QueryClient) => client.invalidateQueries({ queryKey: queryKeys.chequebooks }),
  generalCheques: (client: QueryClient) => client.invalidateQueries({ queryKey: queryKeys.generalCheques }),
  chequeJobs: (client: QueryClient) => client.invalidateQueries({ queryKey: queryKeys.chequeJobs }),
  paymentVouchers: (client: QueryClient) => client.invalidateQueries({ queryKey: queryKeys.paymentVouchers }),
};
