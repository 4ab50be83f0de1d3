// The settings screen of both workspace kinds: account, company profile, the Private
// host (on the computer that runs it), print alignment, printers, and the version.
import { useMemo } from "react";
import { PrivateHostCard } from "../../host/private-host-card.tsx";
import { PrintPreferencesCard } from "../../print-preferences/print-preferences-card.tsx";
import { PrintersCard } from "../../print-preferences/printers-card.tsx";
import { appVersion } from "../frame/app-info.ts";
import { PartnerBadge } from "../frame/partner-badge.tsx";
import { isPrivateLocal } from "../services/runtime-config.ts";
import type { WorkspaceProfile } from "../services/workspace-profile.ts";
import { AccountCard } from "./account-card.tsx";
import { CompanyProfileCard } from "./company-profile-card.tsx";

export function SettingsPage({
  registration,
  onLogout,
  onRetryCatalogSync,
  onRegistrationUpdated,
}: {
  registration: WorkspaceProfile;
  onLogout: () => void;
  onRetryCatalogSync: () => void;
  onRegistrationUpdated: (profile: unknown) => void;
}) {
  const displayName = registration.companyName || registration.accountName;
  const { deploymentMode } = registration;
  // Only the computer that runs the Private host may share it and show its pairing code.
  const showHostCard = useMemo(() => deploymentMode === "private" && isPrivateLocal(), [deploymentMode]);

  return (
    <main
      data-slot="settings-page"
      className="mx-auto flex min-h-[calc(100svh-8rem)] w-full max-w-[72rem] flex-col gap-4 px-4 pt-6 pb-28"
    >
      <AccountCard
        displayName={displayName}
        accountEmail={registration.accountEmail}
        deviceName={registration.deviceName}
        onLogout={onLogout}
        onRetryCatalogSync={onRetryCatalogSync}
      />
      <CompanyProfileCard
        registration={registration}
        displayName={displayName}
        onRegistrationUpdated={onRegistrationUpdated}
      />
      {showHostCard ? <PrivateHostCard /> : null}
      <PrintPreferencesCard />
      <PrintersCard />
      <footer className="flex flex-wrap items-center justify-end gap-3 pt-2">
        <span className="theme-soft-shadow rounded-[1.125rem] border border-theme-100/80 bg-white/75 px-4 py-3 text-sm text-muted-foreground">
          Version {appVersion}
        </span>
        <PartnerBadge />
      </footer>
    </main>
  );
}
