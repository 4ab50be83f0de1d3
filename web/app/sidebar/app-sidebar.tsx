import { useState } from "react";
import { productName } from "../frame/app-info.ts";
import { navItemsFor, settingsNavItem, type AppType, type NavItem, type ViewId } from "../frame/navigation.ts";
import { cn } from "../ui/cn.ts";
import { Sidebar, SidebarBody, SidebarLink, SidebarReveal } from "./sidebar.tsx";

export function SidebarNavItem({
  link,
  active,
  onNavigate,
}: {
  link: NavItem;
  active: boolean;
  onNavigate: (view: ViewId) => void;
}) {
  const Icon = link.icon;
  return (
    <SidebarLink
      link={{ label: link.label, href: "#", icon: <Icon className="size-4 shrink-0" /> }}
      aria-current={active ? "page" : undefined}
      onClick={(event) => {
        event.preventDefault();
        onNavigate(link.view);
      }}
      className={cn(
        "justify-start rounded-xl py-2.5 pl-3 text-sm font-medium transition-colors",
        active
          ? "shadow-theme-button bg-theme-600 text-white"
          : "text-muted-foreground hover:bg-theme-50 hover:text-foreground",
      )}
    />
  );
}

export function SidebarLogo() {
  // The wordmark sets the first syllable bold and the rest thin.
  return (
    <div className="relative z-20 flex items-center gap-3 py-1 text-sm">
      <div className="flex w-9 shrink-0 items-center justify-center">
        <img src="/brand/zq-logo-b.png" alt={productName} className="size-9 shrink-0 object-contain" />
      </div>
      <SidebarReveal maxWidth={220} className="flex flex-col overflow-hidden">
        <span className="text-lg leading-5 tracking-tight whitespace-nowrap">
          <span className="font-bold">{productName.slice(0, 3)}</span>{" "}
          <span className="font-thin">{productName.slice(3)}</span>
        </span>
        <span className="text-[0.68rem] leading-3 font-medium whitespace-nowrap text-muted-foreground">
          Business cheques, simplified.
        </span>
      </SidebarReveal>
    </div>
  );
}

export function AppSidebar({
  activeView,
  appType,
  onNavigate,
}: {
  activeView: ViewId;
  appType: AppType;
  onNavigate: (view: ViewId) => void;
}) {
  const [open, setOpen] = useState(false);
  return (
    <Sidebar open={open} setOpen={setOpen}>
      <SidebarBody className="theme-sidebar-surface h-svh justify-between overflow-hidden border-r border-theme-100/80 px-3 py-4 md:px-4 md:py-5">
        <div className="flex flex-1 flex-col overflow-x-hidden overflow-y-auto">
          <SidebarLogo />
          <nav className="mt-8 flex flex-col gap-2">
            {navItemsFor(appType).map((item) => (
              <SidebarNavItem
                key={item.view}
                link={item}
                active={activeView === item.view}
                onNavigate={onNavigate}
              />
            ))}
          </nav>
        </div>
        <div>
          <SidebarNavItem link={settingsNavItem} active={activeView === "settings"} onNavigate={onNavigate} />
        </div>
      </SidebarBody>
    </Sidebar>
  );
}
