// The one place where the neighbouring subsystems plug into the app root. Pages are
// loaded lazily, so the first paint carries only the frame.
import { createContext, lazy, useContext, type ReactNode } from "react";
import type { FrameServices } from "./frame-contract.ts";
import { hostScreens, hostServices, payeeServices } from "../../host/host-services.ts";
import { UpdateDialog } from "../update/update-dialog.tsx";

const SettingsPage = lazy(() => import("../settings/settings-page.tsx").then((module) => ({ default: module.SettingsPage })));
const PayeesDirectory = lazy(() =>
  import("../../cheques/payees-directory.tsx").then((module) => ({ default: module.PayeesDirectory })),
);

const ChequebooksPage = lazy(() =>
  import("../../cheques/chequebooks-page.tsx").then((module) => ({ default: module.ChequebooksPage })),
);

const GeneralChequeEntry = lazy(() =>
  import("../../cheques/general-cheque-entry.tsx").then((module) => ({ default: module.GeneralChequeEntry })),
);
const ChequesDirectoryPage = lazy(() =>
  import("../../cheques/cheques-list.tsx").then((module) => ({ default: module.ChequesDirectoryPage })),
);
const ChequesReconciliationPage = lazy(() =>
  import("../../cheques/cheques-list.tsx").then((module) => ({ default: module.ChequesReconciliationPage })),
);

const ChooseBankPage = lazy(() =>
  import("../../templates/choose-bank-page.tsx").then((module) => ({ default: module.ChooseBankPage })),
);
const TemplateChooser = lazy(() =>
  import("../../templates/template-chooser.tsx").then((module) => ({ default: module.TemplateChooser })),
);
const TemplatesAndBanksPage = lazy(() =>
  import("../../templates/templates-and-banks-page.tsx").then((module) => ({ default: module.TemplatesAndBanksPage })),
);

const ChequeJobEditor = lazy(() =>
  import("../../jobs/cheque-job-editor.tsx").then((module) => ({ default: module.ChequeJobEditor })),
);
const SavedChequeJobsPage = lazy(() =>
  import("../../jobs/saved-cheque-jobs-page.tsx").then((module) => ({ default: module.SavedChequeJobsPage })),
);
const PaymentVouchersPage = lazy(() =>
  import("../../jobs/payment-vouchers-page.tsx").then((module) => ({ default: module.PaymentVouchersPage })),
);

export const defaultFrameServices: FrameServices = {
  host: hostServices,
  payees: payeeServices,
  screens: { ...hostScreens, UpdateDialog },
  pages: {
    SettingsPage,
    PayeesDirectory,
    ChequebooksPage,
    GeneralChequeEntry,
    ChequesDirectoryPage,
    ChequesReconciliationPage,
    ChooseBankPage,
    TemplateChooser,
    TemplatesAndBanksPage,
    ChequeJobEditor,
    SavedChequeJobsPage,
    PaymentVouchersPage,
  },
};

const FrameServicesContext = createContext<FrameServices>(defaultFrameServices);

export function FrameServicesProvider({ services, children }: { services: FrameServices; children: ReactNode }) {
  return <FrameServicesContext.Provider value={services}>{children}</FrameServicesContext.Provider>;
}

export function useFrameServices(): FrameServices {
  return useContext(FrameServicesContext);
}
