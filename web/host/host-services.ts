// What web/host offers the app root: the connection services, the payee services and
// the screens that stand in for the workspace.
import type { FrameScreens, HostServices, PayeeServices } from "../app/frame/frame-contract.ts";
import { CatalogSyncToast } from "./catalog-sync-toast.tsx";
import { abortCatalogSync } from "./catalog-sync.ts";
import { refreshSafetyPassword, retryCatalogSync, startupConnect } from "./deployment.ts";
import { stopPrivateServer } from "./native-host.ts";
import { PrivateHostUnavailableScreen } from "./private-host-unavailable-screen.tsx";
import { createPayee, deletePayee, listPayees, updatePayee } from "./records-api.ts";
import { WorkspaceSetupScreen } from "./workspace-setup-screen.tsx";

export const hostServices: HostServices = {
  startupConnect,
  stopPrivateServer,
  abortCatalogSync,
  refreshSafetyPassword,
  retryCatalogSync,
};

export const payeeServices: PayeeServices = { listPayees, createPayee, updatePayee, deletePayee };

export const hostScreens: Pick<FrameScreens, "WorkspaceSetupScreen" | "PrivateHostUnavailableScreen" | "CatalogSyncToast"> = {
  WorkspaceSetupScreen,
  PrivateHostUnavailableScreen,
  CatalogSyncToast,
};
