// Sidebar building blocks: a strip that widens under the pointer on wide
// windows, a top bar with a slide-in panel on narrow ones.
import { createContext, useContext, type ComponentProps, type ReactNode } from "react";
import { AnimatePresence, motion } from "motion/react";
import { Menu, X } from "lucide-react";
import { cn } from "../ui/cn.ts";

interface SidebarState {
  open: boolean;
  setOpen: (open: boolean) => void;
}

const SidebarContext = createContext<SidebarState | undefined>(undefined);

export function SidebarProvider({ open, setOpen, children }: SidebarState & { children: ReactNode }) {
  return <SidebarContext.Provider value={{ open, setOpen }}>{children}</SidebarContext.Provider>;
}

export function useSidebar(): SidebarState {
  const state = useContext(SidebarContext);
  if (!state) throw new Error("useSidebar must be used within a SidebarProvider");
  return state;
}

export function Sidebar({ children, open, setOpen }: SidebarState & { children: ReactNode }) {
  return (
    <SidebarProvider open={open} setOpen={setOpen}>
      {children}
    </SidebarProvider>
  );
}

type PanelProps = { className?: string; children?: ReactNode; id?: string; "aria-label"?: string };

export function SidebarBody(props: PanelProps) {
  return (
    <>
      <DesktopSidebar {...props} />
      <MobileSidebar {...props} />
    </>
  );
}

// Opening and closing run at different speeds.
function labelMotion(open: boolean, maxWidth: number) {
  return {
    animate: open ? { opacity: 1, maxWidth, x: 0 } : { opacity: 0, maxWidth: 0, x: -4 },
    transition: { duration: open ? 0.2 : 0.12, ease: "easeInOut" as const },
  };
}

export function SidebarReveal({ maxWidth, className, children }: { maxWidth: number; className?: string; children: ReactNode }) {
  const { open } = useSidebar();
  return (
    <motion.div initial={false} {...labelMotion(open, maxWidth)} className={className}>
      {children}
    </motion.div>
  );
}

export function DesktopSidebar({ className, children, ...props }: PanelProps) {
  const { open, setOpen } = useSidebar();
  return (
    <motion.div
      data-slot="sidebar-desktop"
      className={cn("hidden h-full w-[320px] shrink-0 flex-col md:flex", className)}
      animate={{ width: open ? 320 : 72 }}
      transition={{ duration: 0.22, ease: "easeInOut" }}
      onPointerEnter={() => setOpen(true)}
      onPointerLeave={() => setOpen(false)}
      {...props}
    >
      {children}
    </motion.div>
  );
}

export function MobileSidebar({ className, children, ...props }: PanelProps) {
  const { open, setOpen } = useSidebar();
  return (
    <div
      data-slot="sidebar-mobile"
      className="flex h-10 w-full shrink-0 flex-row items-center justify-between bg-neutral-100 px-4 py-4 md:hidden"
      {...props}
    >
      <div className="z-20 flex w-full justify-end">
        <Menu data-slot="sidebar-menu-glyph" className="text-neutral-800" onClick={() => setOpen(!open)} />
      </div>
      <AnimatePresence>
        {open && (
          <motion.div
            data-slot="sidebar-mobile-panel"
            initial={{ x: "-100%", opacity: 0 }}
            animate={{ x: 0, opacity: 1 }}
            exit={{ x: "-100%", opacity: 0 }}
            transition={{ duration: 0.3, ease: "easeInOut" }}
            className={cn("fixed inset-0 z-[100] flex h-full w-full flex-col justify-between p-10", className)}
          >
            <div
              data-slot="sidebar-close-glyph"
              className="absolute top-10 right-10 z-50 text-neutral-800"
              onClick={() => setOpen(!open)}
            >
              <X />
            </div>
            {children}
          </motion.div>
        )}
      </AnimatePresence>
    </div>
  );
}

export interface SidebarLinkTarget {
  label: string;
  href: string;
  icon: ReactNode;
}

export function SidebarLink({ link, className, ...props }: { link: SidebarLinkTarget } & ComponentProps<"a">) {
  return (
    <a
      href={link.href}
      className={cn("flex items-center justify-start gap-2 overflow-hidden py-2 text-neutral-700", className)}
      {...props}
    >
      {link.icon}
      <SidebarReveal maxWidth={192} className="m-0 overflow-hidden p-0 text-sm whitespace-nowrap text-inherit">
        {link.label}
      </SidebarReveal>
    </a>
  );
}
