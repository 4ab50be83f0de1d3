// The app root: decides what the window shows, owns the state that several
// pages share, and keeps the workspace connected.
import { Suspense, useCallback, useEffect, useMemo, useReducer, useRef, type ReactNode } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { toast } from "sonner";
import type { ValidationAnswer } from "./frame-contract.ts";
import {
  catalogSyncEvent,
  hostAvailableEvent,
  hostUnavailableEvent,
  registrationInvalidatedEvent,
  type CatalogSyncStatus,
} from "./frame-events.ts";
import { useFrameServices } from "./frame-services.tsx";
import { hostAddressToBaseUrl } from "../services/host-address.ts";
import { LeaveGuardProvider, useLeaveGuardHost } from "./leave-guard.tsx";
import { LoadingScreen } from "./loading-screen.tsx";
import { deferredPart, useDeferredPart } from "./deferred-part.ts";
import type { ViewId } from "./navigation.ts";
import type { PayeeValues } from "../common/records.ts";
import { errorText } from "../common/error-text.ts";
import { getRuntimeConfig, isPrivateLocal, saveRuntimeConfig } from "../services/runtime-config.ts";
import { initialShellState, shellReducer } from "./shell-state.ts";
import { TestBadge } from "./test-badge.tsx";
import { RenderFaultBoundary } from "./render-fault-boundary.tsx";
import { renderView, type ViewCallbacks } from "./view-switch.tsx";
import { invalidate } from "../common/query-keys.ts";
import {
  clearWorkspaceProfile,
  loadWorkspaceProfile,
  saveWorkspaceProfile,
  type WorkspaceProfile,
} from "../services/workspace-profile.ts";

// The sidebar brings the animation library.
export const sidebarPart = deferredPart(() => import("../sidebar/app-sidebar.tsx").then((module) => module.AppSidebar));

export const retryIntervalMs = 5_000;
const safetyPasswordRefreshMs = 360 * 60 * 1_000;
const forcedSignOutMessage = "This device is no longer authorized. Please sign in again.";

// An answer without a workspace record would overwrite the stored profile with
// an empty one, so it counts as a failed check.
function storeRegistration(answer: ValidationAnswer): WorkspaceProfile {
  const registration = answer?.registration;
  if (typeof registration !== "object" || registration === null) {
    throw new Error("The workspace check answered without a workspace record.");
  }
  return saveWorkspaceProfile(registration);
}

export function AppShell() {
  const { host, payees: payeeServices, screens, pages } = useFrameServices();
  const queryClient = useQueryClient();
  const [state, dispatch] = useReducer(shellReducer, null, () => initialShellState(loadWorkspaceProfile() ?? null));
  // Bumped at every logout, so answers that arrive for an earlier workspace are dropped.
  const session = useRef(0);
  const retrying = useRef(false);

  const logout = useCallback(
    (message: string | null) => {
      session.current += 1;
      host.abortCatalogSync();
      try {
        host.stopPrivateServer().catch(() => {});
      } catch {
        // Stopping the host is best effort; the logout goes on.
      }
      clearWorkspaceProfile();
      queryClient.clear();
      dispatch({ type: "logged-out", message });
    },
    [host, queryClient],
  );
  const logoutRef = useRef(logout);
  useEffect(() => {
    logoutRef.current = logout;
  }, [logout]);

  useEffect(() => {
    const onCatalogSync = (event: Event) => {
      const detail: unknown = (event as CustomEvent).detail;
      if (typeof detail !== "object" || detail === null) return;
      const status = detail as CatalogSyncStatus;
      if (status.status === "complete") {
        dispatch({ type: "catalog-sync", status: null });
        toast.success("Offline banks and cheque templates are ready.");
        void invalidate.banksAndTemplates(queryClient);
      } else {
        dispatch({ type: "catalog-sync", status });
      }
    };
    const onUnavailable = () => dispatch({ type: "host-unavailable" });
    const onAvailable = () => dispatch({ type: "host-available" });
    const onInvalidated = (event: Event) => {
      const message: unknown = ((event as CustomEvent).detail as { message?: unknown } | null)?.message;
      logoutRef.current(typeof message === "string" ? message : forcedSignOutMessage);
    };
    window.addEventListener(catalogSyncEvent, onCatalogSync);
    window.addEventListener(hostUnavailableEvent, onUnavailable);
    window.addEventListener(hostAvailableEvent, onAvailable);
    window.addEventListener(registrationInvalidatedEvent, onInvalidated);
    return () => {
      window.removeEventListener(catalogSyncEvent, onCatalogSync);
      window.removeEventListener(hostUnavailableEvent, onUnavailable);
      window.removeEventListener(hostAvailableEvent, onAvailable);
      window.removeEventListener(registrationInvalidatedEvent, onInvalidated);
    };
  }, [queryClient]);

  // The connection check runs for each workspace identity; a run whose
  // identity has changed or gone is abandoned.
  const identity = state.profile ? JSON.stringify([state.profile.deviceId, state.profile.deploymentMode]) : null;
  useEffect(() => {
    if (identity === null) return;
    let current = true;
    void (async () => {
      try {
        const answer = await host.startupConnect();
        if (current) dispatch({ type: "startup-succeeded", profile: storeRegistration(answer) });
      } catch (error) {
        console.error("Workspace connection check failed.", error);
        if (current) dispatch({ type: "startup-failed", message: errorText(error, "") });
      }
    })();
    return () => {
      current = false;
    };
  }, [identity, host]);

  const payeesReady = state.profile !== null && !state.isValidating;
  useEffect(() => {
    if (!payeesReady) return;
    let current = true;
    payeeServices.listPayees().then(
      (payees) => {
        if (current) dispatch({ type: "payees-loaded", payees });
      },
      (error) => console.error("Failed to load payees.", error),
    );
    return () => {
      current = false;
    };
  }, [payeesReady, payeeServices]);

  const privateWorkspaceOpen = state.profile?.deploymentMode === "private" && !state.isValidating;
  useEffect(() => {
    const refreshSafetyPassword = host.refreshSafetyPassword;
    if (!privateWorkspaceOpen || !refreshSafetyPassword) return;
    let current = true;
    const refresh = () =>
      refreshSafetyPassword().then(
        (answer) => {
          const registration = answer?.registration;
          if (current && typeof registration === "object" && registration !== null) {
            dispatch({ type: "profile-updated", profile: saveWorkspaceProfile(registration) });
          }
        },
        (error) => console.error("Safety password refresh failed.", error),
      );
    void refresh();
    const timer = setInterval(() => void refresh(), safetyPasswordRefreshMs);
    return () => {
      current = false;
      clearInterval(timer);
    };
  }, [privateWorkspaceOpen, host]);

  const retry = useCallback(async () => {
    if (retrying.current) return;
    retrying.current = true;
    const started = session.current;
    dispatch({ type: "retry-started" });
    try {
      const answer = await host.startupConnect();
      if (session.current !== started) return;
      dispatch({ type: "retry-succeeded", profile: storeRegistration(answer) });
      await queryClient.invalidateQueries();
    } catch (error) {
      console.error("Private host retry failed.", error);
      if (session.current === started) dispatch({ type: "retry-failed", message: errorText(error, "") });
    } finally {
      retrying.current = false;
      if (session.current === started) dispatch({ type: "retry-ended" });
    }
  }, [host, queryClient]);

  // Set up afresh whenever a retry starts or ends, so each attempt comes 5 s
  // after the previous one ended.
  useEffect(() => {
    if (!state.isHostUnavailable) return;
    const timer = setInterval(() => void retry(), retryIntervalMs);
    return () => clearInterval(timer);
  }, [state.isHostUnavailable, state.isRetrying, retry]);

  const changeHostAddress = useCallback(
    async (address: string) => {
      saveRuntimeConfig({ mode: "private", apiBaseUrl: hostAddressToBaseUrl(address), lanSharing: false });
      await retry();
    },
    [retry],
  );

  const onRegistered = useCallback((profile: WorkspaceProfile) => dispatch({ type: "registered", profile }), []);
  // Leaving a page with unsaved input asks first; choosing the page already shown leaves nothing.
  const { guard: leaveGuard, dialog: leaveDialog } = useLeaveGuardHost();
  const activeView = useRef(state.activeView);
  useEffect(() => {
    activeView.current = state.activeView;
  }, [state.activeView]);
  const onNavigate = useCallback(
    (view: ViewId) => {
      const navigate = () => dispatch({ type: "navigate", view });
      if (view === activeView.current) navigate();
      else leaveGuard.leave(navigate);
    },
    [leaveGuard],
  );

  const callbacks = useMemo<ViewCallbacks>(
    () => ({
      onSelectBank: (bank) => dispatch({ type: "select-bank", bank }),
      onSelectTemplate: (template) => dispatch({ type: "select-template", template }),
      onBack: () => dispatch({ type: "back" }),
      onBackToSavedJobs: () => dispatch({ type: "back-to-saved-jobs" }),
      onOpenJob: (job) => dispatch({ type: "open-job", job }),
      onOpenChequebook: (chequebook) => dispatch({ type: "open-chequebook", chequebook }),
      onOpenCheque: (cheque) => dispatch({ type: "open-cheque", cheque }),
      onLeaveChequeEntry: () => dispatch({ type: "leave-cheque-entry" }),
      onAddBank: () => dispatch({ type: "navigate", view: "cheque-templates-banks" }),
      onSavePayee: async (values: PayeeValues) => {
        const payee = await payeeServices.createPayee(values);
        if (!payee) return false;
        dispatch({ type: "payee-added", payee });
        return true;
      },
      onEditPayee: async (payeeId: string, values: PayeeValues) => {
        const payee = await payeeServices.updatePayee(payeeId, values);
        if (!payee) return false;
        dispatch({ type: "payee-replaced", payee });
        return true;
      },
      onDeletePayee: async (payeeId: string) => {
        await payeeServices.deletePayee(payeeId);
        dispatch({ type: "payee-removed", payeeId });
      },
      onLogout: () => logoutRef.current(null),
      onRetryCatalogSync: () => void host.retryCatalogSync?.().catch(() => {}),
      onRegistrationUpdated: (profile: unknown) =>
        dispatch({ type: "profile-updated", profile: saveWorkspaceProfile(profile) }),
    }),
    [payeeServices, host],
  );

  const { UpdateDialog, CatalogSyncToast, WorkspaceSetupScreen, PrivateHostUnavailableScreen } = screens;
  const AppSidebar = useDeferredPart(sidebarPart, state.profile !== null && !state.isValidating);
  // While the host is cut off the frame stays mounted, hidden, so the page
  // and its unsaved input are still there when the host answers again.
  const cutOff = state.profile?.deploymentMode === "private" && state.isHostUnavailable;
  let content: ReactNode;
  if (state.isValidating || (state.profile && !AppSidebar && !cutOff)) {
    content = <LoadingScreen />;
  } else if (!state.profile) {
    content = <WorkspaceSetupScreen message={state.signOutMessage} onRegistered={onRegistered} />;
  } else {
    const config = getRuntimeConfig();
    content = (
      <>
        {AppSidebar && (
          <div
            data-slot="app-frame"
            className="theme-app-shell flex h-svh flex-col overflow-hidden bg-background text-foreground md:flex-row"
            hidden={cutOff}
            inert={cutOff}
          >
            <AppSidebar activeView={state.activeView} appType={state.profile.appType} onNavigate={onNavigate} />
            <div className="flex min-h-0 min-w-0 flex-1 flex-col overflow-hidden">
              <div
                data-slot="app-main"
                className="app-scroll-region min-h-0 min-w-0 flex-1 overflow-x-hidden overflow-y-auto"
              >
                <LeaveGuardProvider guard={leaveGuard}>
                  {/* One lasting boundary around every page: a page opened in a transition keeps
                      the one shown until its code is in. A boundary mounted anew would show its
                      empty fallback at once and hold the new page back for React's 300 ms. */}
                  <Suspense fallback={null}>
                    {/* Keyed by view: choosing another page in the sidebar leaves a failed one behind. */}
                    <RenderFaultBoundary key={state.activeView}>{renderView(state, state.profile, pages, callbacks)}</RenderFaultBoundary>
                  </Suspense>
                </LeaveGuardProvider>
              </div>
            </div>
          </div>
        )}
        {cutOff && (
          <PrivateHostUnavailableScreen
            key={config.apiBaseUrl}
            hostAddress={config.apiBaseUrl}
            isLocalHost={isPrivateLocal(config)}
            isRetrying={state.isRetrying}
            failure={state.hostFailure}
            onRetry={() => void retry()}
            onChangeHostAddress={changeHostAddress}
          />
        )}
      </>
    );
  }

  return (
    <>
      <TestBadge />
      <UpdateDialog />
      <CatalogSyncToast status={state.catalogSyncStatus} onDismiss={() => dispatch({ type: "catalog-sync", status: null })} />
      {content}
      {leaveDialog}
    </>
  );
}
