// Chooses the one page the frame's main region shows for the active view.
import type { ReactNode } from "react";
import type { FramePages } from "./frame-contract.ts";
import type { Bank, Chequebook, ChequeJob, ChequeTemplate, GeneralCheque, PayeeValues } from "../common/records.ts";
import type { ShellState } from "./shell-state.ts";
import type { WorkspaceProfile } from "../services/workspace-profile.ts";

export interface ViewCallbacks {
  onSelectBank: (bank: Bank) => void;
  onSelectTemplate: (template: ChequeTemplate) => void;
  onBack: () => void;
  onBackToSavedJobs: () => void;
  onOpenJob: (job: ChequeJob) => void;
  onOpenChequebook: (chequebook: Chequebook) => void;
  onOpenCheque: (cheque: GeneralCheque) => void;
  onLeaveChequeEntry: () => void;
  onAddBank: () => void;
  onSavePayee: (values: PayeeValues) => Promise<boolean>;
  onEditPayee: (payeeId: string, values: PayeeValues) => Promise<boolean>;
  onDeletePayee: (payeeId: string) => Promise<void>;
  onLogout: () => void;
  onRetryCatalogSync: () => void;
  onRegistrationUpdated: (profile: unknown) => void;
}

export function renderView(
  state: ShellState,
  profile: WorkspaceProfile,
  pages: FramePages,
  on: ViewCallbacks,
): ReactNode {
  const { selectedBank: bank, selectedTemplate: template, openedJob } = state;
  switch (state.activeView) {
    case "create-cheque-job": {
      if (!bank) return <pages.ChooseBankPage onSelectBank={on.onSelectBank} onAddBank={on.onAddBank} />;
      if (!template) return <pages.TemplateChooser bank={bank} onSelectTemplate={on.onSelectTemplate} onBack={on.onBack} />;
      return (
        <pages.ChequeJobEditor
          key={openedJob ? `job:${openedJob.id}` : `${bank.id}:${template.id}`}
          bank={bank}
          template={template}
          registration={profile}
          payees={state.payees}
          onSavePayee={on.onSavePayee}
          initialJob={openedJob}
          onBack={openedJob ? on.onBackToSavedJobs : on.onBack}
          backLabel={openedJob ? "Saved Jobs" : "Templates"}
        />
      );
    }
    case "saved-cheque-jobs":
      return <pages.SavedChequeJobsPage onOpenJob={on.onOpenJob} />;
    case "payment-vouchers":
      return <pages.PaymentVouchersPage registration={profile} />;
    case "your-chequebooks":
      return <pages.ChequebooksPage onOpenChequebook={on.onOpenChequebook} onAddBank={on.onAddBank} />;
    case "general-cheque-entry": {
      if (!state.openedChequebook) return null;
      return (
        <pages.GeneralChequeEntry
          chequebook={state.openedChequebook}
          registration={profile}
          payees={state.payees}
          initialCheque={state.openedCheque}
          onSavePayee={on.onSavePayee}
          onBack={on.onLeaveChequeEntry}
        />
      );
    }
    case "saved-general-cheques":
      return <pages.ChequesDirectoryPage onOpenCheque={on.onOpenCheque} />;
    case "saved-general-cheques-reconciliation":
      return <pages.ChequesReconciliationPage onOpenCheque={on.onOpenCheque} />;
    case "cheque-templates-banks":
      return <pages.TemplatesAndBanksPage />;
    case "payees":
      return (
        <pages.PayeesDirectory
          payees={state.payees}
          onSavePayee={on.onSavePayee}
          onEditPayee={on.onEditPayee}
          onDeletePayee={on.onDeletePayee}
        />
      );
    case "settings":
      return (
        <pages.SettingsPage
          key={JSON.stringify([profile.accountId, profile.companyAddress, profile.companyLogoUrl])}
          registration={profile}
          onLogout={on.onLogout}
          onRetryCatalogSync={on.onRetryCatalogSync}
          onRegistrationUpdated={on.onRegistrationUpdated}
        />
      );
  }
}
