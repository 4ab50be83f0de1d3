// The settings card of the computer that runs the Private host: sharing it with the other
// workstations of the network, and what they need to connect.
import { useState } from "react";
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { Copy, Server } from "lucide-react";
import { toast } from "sonner";
import { Button } from "../app/ui/button.tsx";
import { Card, CardContent, CardHeader, CardTitle } from "../app/ui/card.tsx";
import { Switch } from "../app/ui/switch.tsx";
import { privateServerStatus, setLanSharing, type PrivateServerStatus } from "./native-host.ts";
import { queryKeys } from "../app/common/query-keys.ts";

// The pairing code is replaced after repeated wrong codes, so the card looks again now
// and then while it shows one.
const pairingCodeRefreshMs = 15_000;

export function PrivateHostCard() {
  const queryClient = useQueryClient();
  const { data: status } = useQuery({
    queryKey: queryKeys.privateHostStatus,
    queryFn: privateServerStatus,
    refetchInterval: (query) => (query.state.data?.lanAccess ? pairingCodeRefreshMs : false),
  });
  const [changing, setChanging] = useState(false);

  if (!status || !status.running) return null;

  const changeSharing = async (lanAccess: boolean) => {
    setChanging(true);
    try {
      const next = await setLanSharing(lanAccess);
      queryClient.setQueryData<PrivateServerStatus>(queryKeys.privateHostStatus, next);
      toast.success(
        next.lanAccess ? "Other workstations on this network can now connect." : "This host is no longer reachable from the network.",
      );
    } catch (failure) {
      toast.error(failure instanceof Error && failure.message ? failure.message : "Could not change LAN sharing.");
    } finally {
      setChanging(false);
    }
  };

  const copyAddress = async (lanUrl: string) => {
    try {
      await navigator.clipboard.writeText(lanUrl);
      toast.success("Private host address copied.");
    } catch {
      toast.error("Could not copy the Private host address.");
    }
  };

  return (
    <Card data-slot="private-host-card">
      <CardHeader>
        <CardTitle className="flex items-center gap-2">
          <Server aria-hidden className="size-4" />
          Private host
        </CardTitle>
      </CardHeader>
      <CardContent className="flex flex-col divide-y divide-border">
        <div className="flex items-start justify-between gap-6 pb-4">
          <div className="flex flex-col gap-1">
            <span id="private-host-sharing-label" className="font-medium">
              Share with other workstations
            </span>
            <p className="text-muted-foreground">
              Sharing is off by default. Turned on, the other devices of your office on this network can read and write
              the office's cheque data over an unencrypted local connection.
            </p>
          </div>
          <Switch
            checked={status.lanAccess}
            disabled={changing}
            aria-label="Share this Private host with other workstations"
            onCheckedChange={(checked) => void changeSharing(checked)}
          />
        </div>
        {status.lanAccess && status.lanUrl ? (
          <div className="flex items-center justify-between gap-4 py-4">
            <div className="flex min-w-0 flex-col gap-1">
              <span className="font-medium">Host address</span>
              <span className="truncate font-mono text-muted-foreground" title={status.lanUrl}>
                {status.lanUrl}
              </span>
            </div>
            <Button
              type="button"
              variant="outline"
              size="icon"
              aria-label="Copy Private host address"
              onClick={() => void copyAddress(status.lanUrl!)}
            >
              <Copy aria-hidden />
            </Button>
          </div>
        ) : null}
        {status.lanAccess && status.pairingCode ? (
          <div className="flex flex-col gap-1 pt-4">
            <span className="font-medium">Pairing code</span>
            <span data-slot="pairing-code" className="font-mono text-lg tracking-[0.2em]">
              {status.pairingCode}
            </span>
            <p className="text-muted-foreground">A workstation types this code once, when it connects to this host.</p>
          </div>
        ) : null}
      </CardContent>
    </Card>
  );
}
