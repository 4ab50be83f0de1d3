// Each cheque status in its own colour and icon: the badge of the directory, the tint of
// a reconciliation row and the icons of the status choice.
import { Ban, CircleCheck, CircleHelp, CircleX, FileText, Inbox, Truck, type LucideIcon } from "lucide-react";
import { cn } from "../app/ui/cn.ts";
import { chequeStatuses, type ChequeStatus } from "./general-cheque-model.ts";

export interface StatusStyle {
  Icon: LucideIcon;
  badge: string;
  row: string;
  icon: string;
}

export const statusStyles: Record<ChequeStatus, StatusStyle> = {
  Issued: { Icon: FileText, badge: "bg-slate-100 text-slate-700", row: "bg-slate-50 border-slate-200", icon: "bg-slate-500 text-white" },
  Received: { Icon: Inbox, badge: "bg-sky-100 text-sky-700", row: "bg-sky-50 border-sky-200", icon: "bg-sky-500 text-white" },
  Delivered: { Icon: Truck, badge: "bg-violet-100 text-violet-700", row: "bg-violet-50 border-violet-200", icon: "bg-violet-500 text-white" },
  Honored: { Icon: CircleCheck, badge: "bg-emerald-100 text-emerald-700", row: "bg-emerald-50 border-emerald-200", icon: "bg-emerald-500 text-white" },
  Dishonored: { Icon: CircleX, badge: "bg-rose-100 text-rose-700", row: "bg-rose-50 border-rose-200", icon: "bg-rose-500 text-white" },
  Canceled: { Icon: Ban, badge: "bg-amber-100 text-amber-800", row: "bg-amber-50 border-amber-200", icon: "bg-amber-500 text-white" },
};

// A stored status outside the six is shown as stored, in a neutral style: the status filter
// matches the stored text, so a "Bounced" cheque shown as "Issued" would be missing from the
// "Issued" list.
const otherStatusStyle: StatusStyle = {
  Icon: CircleHelp,
  badge: "bg-muted text-muted-foreground",
  row: "bg-white/80 border-border",
  icon: "bg-muted-foreground text-white",
};

export const knownStatus = (status: unknown): ChequeStatus | null => chequeStatuses.find((each) => each === status) ?? null;

export function statusText(status: unknown): string {
  if (typeof status === "string" && status.trim() !== "") return status;
  return "No status";
}

export const statusStyle = (status: unknown): StatusStyle => {
  const known = knownStatus(status);
  return known ? statusStyles[known] : otherStatusStyle;
};

export function StatusIcon({ status, className }: { status: ChequeStatus; className?: string }) {
  const { Icon, icon } = statusStyles[status];
  return (
    <span aria-hidden className={cn("inline-flex size-5 shrink-0 items-center justify-center rounded-full", icon, className)}>
      <Icon className="size-3" />
    </span>
  );
}

export function ChequeStatusBadge({ status, className }: { status: unknown; className?: string }) {
  const shown = statusText(status);
  return (
    <span
      data-slot="cheque-status-badge"
      data-status={shown}
      className={cn("inline-flex items-center rounded-full px-2.5 py-0.5 text-xs font-semibold", statusStyle(status).badge, className)}
    >
      {shown}
    </span>
  );
}
