// Stand-ins for the app root's screens, pages and payee services that draw nothing and
// hold no payee, so a test of the frame puts in only the parts it exercises.
import type { FramePages, FrameScreens, PayeeServices } from "../frame/frame-contract.ts";

const nothing = () => null;

export const blankScreens: FrameScreens = {
  WorkspaceSetupScreen: nothing,
  PrivateHostUnavailableScreen: nothing,
  CatalogSyncToast: nothing,
  UpdateDialog: nothing,
};

export const blankPages: FramePages = {
  ChooseBankPage: nothing,
  TemplateChooser: nothing,
  ChequeJobEditor: nothing,
  SavedChequeJobsPage: nothing,
  PaymentVouchersPage: nothing,
  ChequebooksPage: nothing,
  GeneralChequeEntry: nothing,
  ChequesDirectoryPage: nothing,
  ChequesReconciliationPage: nothing,
  TemplatesAndBanksPage: nothing,
  PayeesDirectory: nothing,
  SettingsPage: nothing,
};

export const noPayees: PayeeServices = {
  listPayees: async () => [],
  createPayee: async () => false,
  updatePayee: async () => false,
  deletePayee: async () => {},
};
