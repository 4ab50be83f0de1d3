// Workspace kinds, view ids and the navigation table of the sidebar.
import type { LucideIcon } from "lucide-react";
import { BookUser, FolderClock, Landmark, ReceiptText, Settings, SquareChevronRight } from "lucide-react";

export const appTypes = ["REAL_ESTATE", "GENERAL"] as const;
export type AppType = (typeof appTypes)[number];

export function normalizeAppType(value: unknown): AppType {
  return value === "GENERAL" || value === "REAL_ESTATE" ? value : "REAL_ESTATE";
}

export function isGeneralAppType(value: unknown): boolean {
  return value === "GENERAL";
}

export type ViewId =
  | "create-cheque-job"
  | "saved-cheque-jobs"
  | "payment-vouchers"
  | "your-chequebooks"
  | "general-cheque-entry"
  | "saved-general-cheques"
  | "saved-general-cheques-reconciliation"
  | "cheque-templates-banks"
  | "payees"
  | "settings";

export function startViewFor(appType: unknown): ViewId {
  return isGeneralAppType(appType) ? "your-chequebooks" : "create-cheque-job";
}

export interface NavItem {
  label: string;
  view: ViewId;
  icon: LucideIcon;
  appTypes?: readonly AppType[];
}

export const navItems: readonly NavItem[] = [
  { label: "Print Cheques", view: "your-chequebooks", icon: SquareChevronRight, appTypes: ["GENERAL"] },
  { label: "Print Cheques", view: "create-cheque-job", icon: SquareChevronRight, appTypes: ["REAL_ESTATE"] },
  { label: "Templates & Banks", view: "cheque-templates-banks", icon: Landmark },
  { label: "Cheques Directory", view: "saved-general-cheques", icon: FolderClock, appTypes: ["GENERAL"] },
  {
    label: "Cheques Reconciliation",
    view: "saved-general-cheques-reconciliation",
    icon: FolderClock,
    appTypes: ["GENERAL"],
  },
  { label: "Saved Cheque Jobs", view: "saved-cheque-jobs", icon: FolderClock, appTypes: ["REAL_ESTATE"] },
  { label: "Saved Payment Vouchers", view: "payment-vouchers", icon: ReceiptText, appTypes: ["REAL_ESTATE"] },
  { label: "Payees Directory", view: "payees", icon: BookUser },
];

// Pinned at the bottom of the sidebar for both kinds, apart from the table.
export const settingsNavItem: NavItem = { label: "Settings", view: "settings", icon: Settings };

export function navItemsFor(appType: unknown): NavItem[] {
  return navItems.filter((item) => !item.appTypes || item.appTypes.includes(appType as AppType));
}
