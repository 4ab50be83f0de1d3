// Whose workspace this is and on which device, with the two account actions: reload
// the banks and templates from the service, and sign this computer out.
import { useState } from "react";
import { useQueryClient, type QueryClient } from "@tanstack/react-query";
import { LogOut, RefreshCcw } from "lucide-react";
import { toast } from "sonner";
import { elevatedCardClass } from "../ui/card-surface.ts";
import {
  AlertDialog,
  AlertDialogAction,
  AlertDialogCancel,
  AlertDialogContent,
  AlertDialogFooter,
  AlertDialogHeader,
  AlertDialogTitle,
  AlertDialogTrigger,
} from "../ui/alert-dialog.tsx";
import { Button } from "../ui/button.tsx";
import { cn } from "../ui/cn.ts";
import { SettingsInfoRow } from "./settings-info-row.tsx";
import { invalidate, queryKeys } from "../common/query-keys.ts";

// Every bank's template list is included, also the lists no screen shows now. A
// refetch that fails rejects, so the user hears of it.
export async function refreshBanksAndTemplates(client: QueryClient): Promise<void> {
  const failLoudly = { throwOnError: true };
  await Promise.all([
    invalidate.banksAndTemplates(client),
    client.refetchQueries({ queryKey: queryKeys.banks }, failLoudly),
    client.refetchQueries({ queryKey: queryKeys.templates }, failLoudly),
  ]);
}

export function AccountCard({
  displayName,
  accountEmail,
  deviceName,
  onLogout,
  onRetryCatalogSync,
}: {
  displayName: string;
  accountEmail: string;
  deviceName: string;
  onLogout: () => void;
  onRetryCatalogSync: () => void;
}) {
  const queryClient = useQueryClient();
  const [refreshing, setRefreshing] = useState(false);

  const refresh = async () => {
    setRefreshing(true);
    onRetryCatalogSync();
    try {
      await refreshBanksAndTemplates(queryClient);
      toast.success("Banks and cheque templates refreshed.");
    } catch (failure) {
      const message = failure instanceof Error ? failure.message : "";
      toast.error(message || "Failed to refresh banks and cheque templates.");
    } finally {
      setRefreshing(false);
    }
  };

  return (
    <section
      data-slot="account-card"
      className={cn(elevatedCardClass, "flex flex-col gap-6 p-5 md:flex-row md:items-center md:justify-between md:p-8")}
    >
      <div className="flex min-w-0 flex-col gap-3">
        <div className="min-w-0">
          <h2 className="text-base font-semibold tracking-[-0.03em] break-words">{displayName}</h2>
          <p className="mt-1 text-base break-words text-muted-foreground md:text-lg">{accountEmail}</p>
        </div>
        <div className="flex flex-wrap gap-3 text-sm">
          <SettingsInfoRow label="Device" value={deviceName} />
        </div>
      </div>
      <div className="flex flex-wrap gap-3 md:shrink-0">
        <Button type="button" variant="outline" isLoading={refreshing} onClick={() => void refresh()}>
          {refreshing ? null : <RefreshCcw aria-hidden />}
          Refresh
        </Button>
        <AlertDialog>
          <AlertDialogTrigger asChild>
            <Button type="button" className="bg-red-600 text-white hover:bg-red-600/90">
              <LogOut aria-hidden />
              Logout
            </Button>
          </AlertDialogTrigger>
          <AlertDialogContent aria-describedby={undefined}>
            <AlertDialogHeader>
              <AlertDialogTitle>Logout?</AlertDialogTitle>
            </AlertDialogHeader>
            <AlertDialogFooter>
              <AlertDialogCancel>Cancel</AlertDialogCancel>
              <AlertDialogAction onClick={() => onLogout()}>Logout</AlertDialogAction>
            </AlertDialogFooter>
          </AlertDialogContent>
        </AlertDialog>
      </div>
    </section>
  );
}
