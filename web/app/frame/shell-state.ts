// The app root's state and every change it goes through, as one pure reducer.
import type { CatalogSyncStatus } from "./frame-events.ts";
import { startViewFor, type ViewId } from "./navigation.ts";
import type { Bank, Chequebook, ChequeJob, ChequeTemplate, GeneralCheque, Payee } from "../common/records.ts";
import type { WorkspaceProfile } from "../services/workspace-profile.ts";

export interface ShellState {
  profile: WorkspaceProfile | null;
  isValidating: boolean;
  activeView: ViewId;
  selectedBank: Bank | null;
  selectedTemplate: ChequeTemplate | null;
  openedJob: ChequeJob | null;
  openedChequebook: Chequebook | null;
  openedCheque: GeneralCheque | null;
  payees: Payee[];
  isHostUnavailable: boolean;
  isRetrying: boolean;
  catalogSyncStatus: CatalogSyncStatus | null;
  signOutMessage: string | null;
  // Why the last connection check failed; shown on the host computer, whose own host it is.
  hostFailure: string | null;
}

export type ShellAction =
  | { type: "startup-succeeded"; profile: WorkspaceProfile }
  | { type: "startup-failed"; message?: string }
  | { type: "host-unavailable" }
  | { type: "host-available" }
  | { type: "retry-started" }
  | { type: "retry-succeeded"; profile: WorkspaceProfile }
  | { type: "retry-failed"; message?: string }
  | { type: "retry-ended" }
  | { type: "registered"; profile: WorkspaceProfile }
  | { type: "profile-updated"; profile: WorkspaceProfile }
  | { type: "logged-out"; message: string | null }
  | { type: "catalog-sync"; status: CatalogSyncStatus | null }
  | { type: "navigate"; view: ViewId }
  | { type: "select-bank"; bank: Bank }
  | { type: "select-template"; template: ChequeTemplate }
  | { type: "back" }
  | { type: "back-to-saved-jobs" }
  | { type: "open-job"; job: ChequeJob }
  | { type: "open-chequebook"; chequebook: Chequebook }
  | { type: "open-cheque"; cheque: GeneralCheque }
  | { type: "leave-cheque-entry" }
  | { type: "payees-loaded"; payees: Payee[] }
  | { type: "payee-added"; payee: Payee }
  | { type: "payee-replaced"; payee: Payee }
  | { type: "payee-removed"; payeeId: string };

const noSelection = {
  selectedBank: null,
  selectedTemplate: null,
  openedJob: null,
  openedChequebook: null,
  openedCheque: null,
} as const;

export function initialShellState(profile: WorkspaceProfile | null): ShellState {
  return {
    profile,
    isValidating: profile !== null,
    activeView: startViewFor(profile?.appType),
    ...noSelection,
    payees: [],
    isHostUnavailable: false,
    isRetrying: false,
    catalogSyncStatus: null,
    signOutMessage: null,
    hostFailure: null,
  };
}

export function shellReducer(state: ShellState, action: ShellAction): ShellState {
  switch (action.type) {
    case "startup-succeeded":
      return { ...state, profile: action.profile, isValidating: false, hostFailure: null };
    case "startup-failed":
      return {
        ...state,
        isValidating: false,
        hostFailure: action.message || null,
        isHostUnavailable: state.isHostUnavailable || state.profile?.deploymentMode === "private",
      };
    case "host-unavailable":
      return { ...state, isValidating: false, isHostUnavailable: true };
    case "host-available":
      return { ...state, isHostUnavailable: false };
    case "retry-started":
      return { ...state, isRetrying: true };
    case "retry-succeeded":
      return { ...state, profile: action.profile, isHostUnavailable: false, hostFailure: null };
    case "retry-failed":
      return { ...state, isHostUnavailable: true, hostFailure: action.message || null };
    case "retry-ended":
      return { ...state, isValidating: false, isRetrying: false };
    case "registered":
      return {
        ...state,
        isValidating: true,
        signOutMessage: null,
        activeView: startViewFor(action.profile.appType),
        profile: action.profile,
      };
    case "profile-updated":
      return { ...state, profile: action.profile };
    case "logged-out":
      return {
        ...initialShellState(null),
        activeView: "create-cheque-job",
        signOutMessage: action.message,
      };
    case "catalog-sync":
      return { ...state, catalogSyncStatus: action.status };
    case "navigate": {
      const next = { ...state, activeView: action.view };
      if (action.view !== "create-cheque-job") {
        Object.assign(next, { selectedBank: null, selectedTemplate: null, openedJob: null });
      }
      if (action.view !== "general-cheque-entry") {
        Object.assign(next, { openedChequebook: null, openedCheque: null });
      }
      return next;
    }
    case "select-bank":
      return { ...state, openedJob: null, selectedBank: action.bank };
    case "select-template":
      return { ...state, openedJob: null, selectedTemplate: action.template };
    case "back":
      return state.selectedTemplate
        ? { ...state, selectedTemplate: null, openedJob: null }
        : { ...state, selectedBank: null, openedJob: null };
    case "back-to-saved-jobs":
      return {
        ...state,
        activeView: "saved-cheque-jobs",
        selectedBank: null,
        selectedTemplate: null,
        openedJob: null,
      };
    case "open-job":
      return {
        ...state,
        openedJob: action.job,
        selectedBank: action.job.bank,
        selectedTemplate: action.job.template,
        activeView: "create-cheque-job",
      };
    case "open-chequebook":
      return {
        ...state,
        openedJob: null,
        openedCheque: null,
        openedChequebook: action.chequebook,
        activeView: "general-cheque-entry",
      };
    case "open-cheque":
      return {
        ...state,
        openedJob: null,
        openedCheque: action.cheque,
        // No number range: the entry looks it up in the chequebook list itself.
        openedChequebook: {
          id: action.cheque.chequebookId,
          bank: action.cheque.bank,
          template: action.cheque.template,
          startingChequeNumber: null,
          endingChequeNumber: null,
        },
        activeView: "general-cheque-entry",
      };
    case "leave-cheque-entry":
      return {
        ...state,
        activeView: state.openedCheque ? "saved-general-cheques" : "your-chequebooks",
        openedChequebook: null,
        openedCheque: null,
      };
    case "payees-loaded":
      return { ...state, payees: action.payees };
    case "payee-added":
      return { ...state, payees: [action.payee, ...state.payees] };
    case "payee-replaced":
      return {
        ...state,
        payees: state.payees.map((payee) => (payee.id === action.payee.id ? action.payee : payee)),
      };
    case "payee-removed":
      return { ...state, payees: state.payees.filter((payee) => payee.id !== action.payeeId) };
  }
}
