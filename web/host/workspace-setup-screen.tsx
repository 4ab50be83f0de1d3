// The first screen of a computer without a workspace: it becomes the office's Private
// host, a workstation paired with that host, or a cloud workspace.
import { useState, type FormEvent, type ReactNode } from "react";
import { Cloud, Server } from "lucide-react";
import { appVersion, productName } from "../app/frame/app-info.ts";
import { platformName, resolveDeviceId, resolveDeviceName } from "../app/services/device-identity.ts";
import type { WorkspaceSetupScreenProps } from "../app/frame/frame-contract.ts";
import type { AppType } from "../app/frame/navigation.ts";
import { Button } from "../app/ui/button.tsx";
import { cn } from "../app/ui/cn.ts";
import { Input } from "../app/ui/input.tsx";
import { Label } from "../app/ui/label.tsx";
import { Switch } from "../app/ui/switch.tsx";
import { saveWorkspaceProfile, type WorkspaceProfile } from "../app/services/workspace-profile.ts";
import { privateHostPort, setUpDeployment } from "./deployment.ts";

type Deployment = "private" | "cloud";

const deployments: { value: Deployment; title: string; text: string; icon: typeof Server }[] = [
  { value: "private", title: "Private host", text: "Records stay on this computer.", icon: Server },
  { value: "cloud", title: "Cloud", text: "Records live with the TOLVANE service.", icon: Cloud },
];

const workspaceKinds: { value: AppType; title: string; text: string }[] = [
  { value: "REAL_ESTATE", title: "Real estate", text: "Cheque jobs and payment vouchers" },
  { value: "GENERAL", title: "General", text: "Chequebooks and reconciliation" },
];

function ChoiceButton({ selected, onSelect, children }: { selected: boolean; onSelect: () => void; children: ReactNode }) {
  return (
    <button
      type="button"
      role="radio"
      aria-checked={selected}
      onClick={onSelect}
      className={cn(
        "flex flex-1 items-start gap-3 rounded-2xl border p-3 text-left transition-colors outline-none focus-visible:ring-3 focus-visible:ring-ring/30",
        selected ? "border-theme-600 bg-theme-50" : "border-border hover:bg-muted",
      )}
    >
      {children}
    </button>
  );
}

async function newWorkspaceProfile(deploymentMode: Deployment, appType: AppType, companyName: string): Promise<WorkspaceProfile> {
  const deviceId = await resolveDeviceId();
  const deviceName = await resolveDeviceName();
  return {
    deploymentMode,
    appType,
    accountId: "",
    deviceId,
    deviceName,
    platform: platformName(),
    appVersion,
    accountName: "",
    accountEmail: "",
    companyName: companyName.trim(),
    companyAddress: "",
    companyLogoUrl: "",
    safetyPasswordRequired: false,
    safetyPasswordVerifier: null,
    registeredAt: new Date().toISOString(),
    lastSeenAt: null,
  };
}

export function WorkspaceSetupScreen({ message, onRegistered }: WorkspaceSetupScreenProps) {
  const [joinHost, setJoinHost] = useState(false);
  const [hostAddress, setHostAddress] = useState("");
  const [pairingCode, setPairingCode] = useState("");
  const [deployment, setDeployment] = useState<Deployment>("private");
  const [appType, setAppType] = useState<AppType>("REAL_ESTATE");
  const [companyName, setCompanyName] = useState("");
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  // A blank address with the switch on sets the computer up as if the switch were off.
  const pairing = joinHost && hostAddress.trim() !== "";

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    setError(null);
    if (!pairing && deployment === "private" && !companyName.trim()) {
      setError("Enter the company name.");
      return;
    }
    setBusy(true);
    try {
      const profile = await newWorkspaceProfile(deployment, appType, companyName);
      const registration = await setUpDeployment(profile, joinHost ? hostAddress : undefined, pairingCode);
      onRegistered(saveWorkspaceProfile(registration));
    } catch (failure) {
      setError(failure instanceof Error ? failure.message : String(failure));
      setBusy(false);
    }
  };

  return (
    <main data-slot="workspace-setup" className="flex min-h-svh items-center justify-center bg-background p-6">
      <form
        onSubmit={submit}
        noValidate
        aria-labelledby="workspace-setup-title"
        className="shadow-surface-md flex w-full max-w-lg flex-col gap-6 rounded-4xl bg-card p-8 text-sm text-card-foreground"
      >
        <header className="flex items-center gap-3">
          <img src="/brand/zq-logo-b.png" alt="" className="size-10 object-contain" />
          <div className="flex flex-col gap-0.5">
            <h1 id="workspace-setup-title" className="font-heading text-xl font-semibold tracking-tight">
              Set up {productName}
            </h1>
            <p className="text-muted-foreground">Choose where this computer keeps the office's cheque records.</p>
          </div>
        </header>

        <div className="flex items-start justify-between gap-4 rounded-2xl bg-muted px-4 py-3">
          <div className="flex flex-col gap-1">
            <Label htmlFor="additional-workstation">On-premises setup</Label>
            <p className="text-muted-foreground">Connect to an existing TOLVANE workstation in this office.</p>
          </div>
          <Switch id="additional-workstation" checked={joinHost} onCheckedChange={setJoinHost} />
        </div>

        {joinHost ? (
          <div className="flex flex-col gap-4">
            <div className="flex flex-col gap-2">
              <Label htmlFor="private-host-url">Private host address</Label>
              <Input
                id="private-host-url"
                autoComplete="off"
                spellCheck={false}
                placeholder={`192.168.1.20:${privateHostPort}`}
                value={hostAddress}
                onChange={(event) => setHostAddress(event.target.value)}
              />
            </div>
            <div className="flex flex-col gap-2">
              <Label htmlFor="private-host-pairing-code">Pairing code</Label>
              <Input
                id="private-host-pairing-code"
                autoComplete="off"
                spellCheck={false}
                className="font-mono tracking-[0.2em] uppercase"
                value={pairingCode}
                onChange={(event) => setPairingCode(event.target.value)}
              />
              <p className="text-muted-foreground">
                Shown on the host computer under Settings, Private host, while sharing is on.
              </p>
            </div>
          </div>
        ) : null}

        {pairing ? null : (
          <>
            <fieldset className="flex flex-col gap-2">
              <legend className="mb-2 text-sm font-medium">Records</legend>
              <div role="radiogroup" aria-label="Records" className="flex flex-col gap-2 sm:flex-row">
                {deployments.map(({ value, title, text, icon: Icon }) => (
                  <ChoiceButton key={value} selected={deployment === value} onSelect={() => setDeployment(value)}>
                    <Icon aria-hidden className="mt-0.5 size-4 shrink-0 text-theme-700" />
                    <span className="flex flex-col gap-0.5">
                      <span className="font-medium">{title}</span>
                      <span className="text-xs text-muted-foreground">{text}</span>
                    </span>
                  </ChoiceButton>
                ))}
              </div>
            </fieldset>
            <fieldset className="flex flex-col gap-2">
              <legend className="mb-2 text-sm font-medium">Workspace</legend>
              <div role="radiogroup" aria-label="Workspace" className="flex flex-col gap-2 sm:flex-row">
                {workspaceKinds.map(({ value, title, text }) => (
                  <ChoiceButton key={value} selected={appType === value} onSelect={() => setAppType(value)}>
                    <span className="flex flex-col gap-0.5">
                      <span className="font-medium">{title}</span>
                      <span className="text-xs text-muted-foreground">{text}</span>
                    </span>
                  </ChoiceButton>
                ))}
              </div>
            </fieldset>
            {deployment === "private" ? (
              <div className="flex flex-col gap-2">
                <Label htmlFor="workspace-company-name">Company name</Label>
                <Input
                  id="workspace-company-name"
                  autoComplete="organization"
                  value={companyName}
                  onChange={(event) => setCompanyName(event.target.value)}
                />
              </div>
            ) : null}
          </>
        )}

        {error ? (
          <p role="alert" className="rounded-2xl bg-destructive/10 px-4 py-3 text-destructive">
            {error}
          </p>
        ) : message ? (
          <p role="note" className="rounded-2xl bg-amber-50 px-4 py-3 text-amber-900">
            {message}
          </p>
        ) : null}

        <Button type="submit" size="lg" isLoading={busy} className="self-end px-5">
          {pairing ? "Pair with host" : "Continue"}
        </Button>
      </form>
    </main>
  );
}
