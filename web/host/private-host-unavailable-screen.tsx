// Shown in place of the workspace while a computer in a private deployment cannot reach
// its Private host.
import { useState, type FormEvent } from "react";
import { RefreshCw, ServerOff } from "lucide-react";
import type { PrivateHostUnavailableScreenProps } from "../app/frame/frame-contract.ts";
import { Button } from "../app/ui/button.tsx";
import { Input } from "../app/ui/input.tsx";
import { privateHostPort } from "./deployment.ts";

// The system's text for a taken port; the host names its address and port before it.
const portTaken = new RegExp(`:${privateHostPort}: .*in use`, "i");

// A taken port is said in plain words alone; any other failure is shown with its own text.
function hostStartExplanation(failure: string): { text: string; showFailure: boolean } {
  return portTaken.test(failure)
    ? { text: `Port ${privateHostPort} is in use by another program. Close that program, then retry.`, showFailure: false }
    : { text: "The Private host could not start on this computer.", showFailure: true };
}

export function PrivateHostUnavailableScreen({
  hostAddress,
  isLocalHost,
  isRetrying,
  failure,
  onRetry,
  onChangeHostAddress,
}: PrivateHostUnavailableScreenProps) {
  // On the host computer the host is this program's own: say why it did not start.
  const ownHostFailed = isLocalHost && Boolean(failure);
  const explanation = ownHostFailed ? hostStartExplanation(failure!) : null;
  const [editing, setEditing] = useState(false);
  const [address, setAddress] = useState(hostAddress);
  const [error, setError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    setError(null);
    setSaving(true);
    try {
      await onChangeHostAddress(address);
      setEditing(false);
    } catch (failure) {
      setError(failure instanceof Error && failure.message ? failure.message : "Enter a valid host address.");
    } finally {
      setSaving(false);
    }
  };

  const cancel = () => {
    setAddress(hostAddress);
    setError(null);
    setEditing(false);
  };

  return (
    <main
      data-slot="private-host-unavailable"
      className="fixed inset-0 z-40 flex items-center justify-center overflow-y-auto bg-background p-6"
    >
      <section
        aria-labelledby="private-host-unavailable-title"
        className="shadow-surface-md flex w-full max-w-md flex-col gap-5 rounded-4xl bg-card p-8 text-sm text-card-foreground"
      >
        <div className="flex size-12 items-center justify-center rounded-2xl bg-destructive/10 text-destructive">
          <ServerOff aria-hidden className="size-6" />
        </div>
        <div className="flex flex-col gap-2">
          <h1 id="private-host-unavailable-title" className="font-heading text-xl font-semibold tracking-tight">
            Private host unavailable
          </h1>
          {explanation ? (
            <p className="text-muted-foreground">{explanation.text}</p>
          ) : (
            <p className="text-muted-foreground">
              Check that the host computer is switched on, TOLVANE is running, and both computers are connected to the
              same network.
            </p>
          )}
        </div>
        {explanation?.showFailure ? (
          <p data-slot="host-failure" className="rounded-2xl bg-destructive/10 px-4 py-3 font-mono text-xs break-words text-destructive">
            {failure}
          </p>
        ) : null}
        <div className="flex flex-col gap-1 rounded-2xl bg-muted px-4 py-3">
          <span className="text-xs font-medium text-muted-foreground">Host address</span>
          <span className="font-mono text-sm break-all">{hostAddress}</span>
        </div>
        {editing ? (
          <form className="flex flex-col gap-3" onSubmit={submit} noValidate>
            <Input
              autoFocus
              aria-label="Private host address"
              placeholder={`192.168.1.20:${privateHostPort}`}
              autoComplete="off"
              spellCheck={false}
              value={address}
              aria-invalid={error ? true : undefined}
              onChange={(event) => setAddress(event.target.value)}
            />
            {error ? (
              <p role="alert" className="text-sm text-destructive">
                {error}
              </p>
            ) : null}
            <div className="flex flex-wrap gap-2">
              <Button type="submit" isLoading={saving}>
                Save and retry
              </Button>
              <Button type="button" variant="outline" onClick={cancel}>
                Cancel
              </Button>
            </div>
          </form>
        ) : (
          <div className="flex flex-wrap gap-2">
            <Button type="button" isLoading={isRetrying} onClick={onRetry}>
              {isRetrying ? null : <RefreshCw aria-hidden />}
              Retry now
            </Button>
            {isLocalHost ? null : (
              <Button type="button" variant="outline" onClick={() => setEditing(true)}>
                Change host address
              </Button>
            )}
          </div>
        )}
        <p className="text-xs text-muted-foreground">Your data remains stored on the Private host.</p>
      </section>
    </main>
  );
}
