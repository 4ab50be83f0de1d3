// What the app root expects of the neighbouring subsystems: the API client and
// Private host side (web/host), the payee services, and the screens and pages it
// mounts. frame-services.tsx wires the real modules in; tests put stand-ins in their place.
import type { ComponentType } from "react";
import type { CatalogSyncStatus } from "./frame-events.ts";
import type { Bank, Chequebook, ChequeJob, ChequeTemplate, GeneralCheque, Payee, PayeeValues } from "../common/records.ts";
import type { WorkspaceProfile } from "../services/workspace-profile.ts";

// The answer of GET "/api/app/validate"; `registration` is the current workspace record.
export interface ValidationAnswer {
  registration: unknown;
  valid?: boolean;
}

export interface HostServices {
  // Connection check of the stored workspace: starts the embedded host on the
  // host computer, validates this device (5,000 ms limit) and, on the host,
  // starts the catalog sync when the catalog is not ready.
  startupConnect(): Promise<ValidationAnswer>;
  // Stops the embedded Private host (native "stop_private_server").
  stopPrivateServer(): Promise<unknown>;
  // Aborts the running catalog sync, if any, without an event.
  abortCatalogSync(): void;
  // On the host computer, starts the catalog sync again when the catalog is not ready;
  // its progress and failure come as catalog-sync events.
  retryCatalogSync?(): Promise<void>;
  // Brings the office's safety-password setting to the Private host; run while
  // a private workspace is open, at once and every 360 minutes.
  refreshSafetyPassword?(): Promise<{ registration?: unknown }>;
}

export interface PayeeServices {
  listPayees(): Promise<Payee[]>;
  // A payee record when saved, false when refused as a duplicate.
  createPayee(values: PayeeValues): Promise<Payee | false>;
  updatePayee(payeeId: string, values: PayeeValues): Promise<Payee | false>;
  deletePayee(payeeId: string): Promise<void>;
}

export interface WorkspaceSetupScreenProps {
  message: string | null;
  // Called once the profile and the runtime configuration are stored.
  onRegistered: (profile: WorkspaceProfile) => void;
}

export interface PrivateHostUnavailableScreenProps {
  hostAddress: string;
  isLocalHost: boolean;
  isRetrying: boolean;
  // Why the last check failed; on the host computer this is why its own host did not start.
  failure?: string | null;
  onRetry: () => void;
  // Rejects with an error whose text the screen shows under its field.
  onChangeHostAddress: (address: string) => Promise<void>;
}

export interface CatalogSyncToastProps {
  status: CatalogSyncStatus | null;
  // Hides the card until the next catalog-sync event.
  onDismiss?: () => void;
}

export interface FrameScreens {
  WorkspaceSetupScreen: ComponentType<WorkspaceSetupScreenProps>;
  PrivateHostUnavailableScreen: ComponentType<PrivateHostUnavailableScreenProps>;
  CatalogSyncToast: ComponentType<CatalogSyncToastProps>;
  UpdateDialog: ComponentType;
}

type SavePayee = (values: PayeeValues) => Promise<boolean>;

export interface FramePages {
  // onAddBank leads to Templates & Banks, where banks are added.
  ChooseBankPage: ComponentType<{ onSelectBank: (bank: Bank) => void; onAddBank?: () => void }>;
  TemplateChooser: ComponentType<{
    bank: Bank;
    onSelectTemplate: (template: ChequeTemplate) => void;
    onBack: () => void;
  }>;
  ChequeJobEditor: ComponentType<{
    bank: Bank;
    template: ChequeTemplate;
    registration: WorkspaceProfile;
    payees: Payee[];
    onSavePayee: SavePayee;
    initialJob: ChequeJob | null;
    onBack: () => void;
    backLabel: string;
  }>;
  SavedChequeJobsPage: ComponentType<{ onOpenJob: (job: ChequeJob) => void }>;
  PaymentVouchersPage: ComponentType<{ registration: WorkspaceProfile }>;
  ChequebooksPage: ComponentType<{ onOpenChequebook: (chequebook: Chequebook) => void; onAddBank?: () => void }>;
  GeneralChequeEntry: ComponentType<{
    chequebook: Chequebook;
    registration: WorkspaceProfile;
    payees: Payee[];
    initialCheque: GeneralCheque | null;
    onSavePayee: SavePayee;
    onBack: () => void;
  }>;
  ChequesDirectoryPage: ComponentType<{ onOpenCheque: (cheque: GeneralCheque) => void }>;
  ChequesReconciliationPage: ComponentType<{ onOpenCheque: (cheque: GeneralCheque) => void }>;
  TemplatesAndBanksPage: ComponentType;
  PayeesDirectory: ComponentType<{
    payees: Payee[];
    onSavePayee: SavePayee;
    onEditPayee: (payeeId: string, values: PayeeValues) => Promise<boolean>;
    onDeletePayee: (payeeId: string) => Promise<void>;
  }>;
  SettingsPage: ComponentType<{
    registration: WorkspaceProfile;
    onLogout: () => void;
    // Starts a paused catalog download again; the catalog card reports how it goes.
    onRetryCatalogSync: () => void;
    onRegistrationUpdated: (profile: unknown) => void;
  }>;
}

export interface FrameServices {
  host: HostServices;
  payees: PayeeServices;
  screens: FrameScreens;
  pages: FramePages;
}
