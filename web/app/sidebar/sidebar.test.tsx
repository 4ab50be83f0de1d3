import { afterEach, describe, expect, it, vi } from "vitest";
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import type { ViewId } from "../frame/navigation.ts";
import { AppSidebar } from "./app-sidebar.tsx";
import { useSidebar } from "./sidebar.tsx";

afterEach(cleanup);

// Both presentations render the same entries; the desktop panel comes first.
function desktopPanel() {
  return document.querySelector<HTMLElement>('[data-slot="sidebar-desktop"]')!;
}

function entries(panel: HTMLElement) {
  return Array.from(panel.querySelectorAll("a")).map((link) => link.textContent);
}

describe("AppSidebar", () => {
  it.each([
    ["GENERAL", ["Print Cheques", "Templates & Banks", "Cheques Directory", "Cheques Reconciliation", "Payees Directory", "Settings"]],
    ["REAL_ESTATE", ["Print Cheques", "Templates & Banks", "Saved Cheque Jobs", "Saved Payment Vouchers", "Payees Directory", "Settings"]],
  ] as const)("lists the %s entries with Settings last", (appType, expected) => {
    render(<AppSidebar activeView="payees" appType={appType} onNavigate={() => {}} />);
    expect(entries(desktopPanel())).toEqual(expected);
  });

  it("highlights the active entry only, and none for the internal cheque entry", () => {
    const { rerender } = render(<AppSidebar activeView="payees" appType="GENERAL" onNavigate={() => {}} />);
    const current = desktopPanel().querySelectorAll('[aria-current="page"]');
    expect(Array.from(current, (link) => link.textContent)).toEqual(["Payees Directory"]);
    expect(current[0]).toHaveClass("bg-theme-600", "text-white");
    rerender(<AppSidebar activeView="general-cheque-entry" appType="GENERAL" onNavigate={() => {}} />);
    expect(document.querySelector('[aria-current="page"]')).toBeNull();
  });

  it("reports a click, also on the active entry, without changing the address or the highlight", () => {
    const onNavigate = vi.fn<(view: ViewId) => void>();
    render(<AppSidebar activeView="settings" appType="REAL_ESTATE" onNavigate={onNavigate} />);
    const settings = Array.from(desktopPanel().querySelectorAll("a")).find((link) => link.textContent === "Settings")!;
    const click = new MouseEvent("click", { bubbles: true, cancelable: true });
    settings.dispatchEvent(click);
    expect(click.defaultPrevented).toBe(true);
    expect(onNavigate).toHaveBeenCalledWith("settings");
    fireEvent.click(screen.getAllByText("Saved Cheque Jobs")[0]);
    expect(onNavigate).toHaveBeenLastCalledWith("saved-cheque-jobs");
    expect(settings).toHaveAttribute("aria-current", "page");
  });

  it("on narrow screens opens the panel with the menu glyph and keeps it open while navigating until the cross", async () => {
    const onNavigate = vi.fn();
    render(<AppSidebar activeView="payees" appType="GENERAL" onNavigate={onNavigate} />);
    const panel = () => document.querySelector('[data-slot="sidebar-mobile-panel"]');
    expect(panel()).toBeNull();
    fireEvent.click(document.querySelector('[data-slot="sidebar-menu-glyph"]')!);
    expect(panel()).not.toBeNull();
    expect(panel()).toHaveClass("theme-sidebar-surface", "fixed", "inset-0", "z-[100]");
    expect(panel()!.textContent).toContain("Business cheques, simplified.");
    fireEvent.click(panel()!.querySelectorAll("a")[2]);
    expect(onNavigate).toHaveBeenCalledWith("saved-general-cheques");
    expect(panel()).not.toBeNull();
    fireEvent.click(document.querySelector('[data-slot="sidebar-close-glyph"]')!);
    await waitFor(() => expect(panel()).toBeNull());
  });

  it("shows the product mark with its name", () => {
    render(<AppSidebar activeView="payees" appType="GENERAL" onNavigate={() => {}} />);
    expect(screen.getAllByRole("img", { name: "TOLVANE" })[0]).toHaveAttribute("src", "/brand/zq-logo-b.png");
  });
});

describe("useSidebar", () => {
  it("refuses to run outside a provider", () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const Probe = () => <span>{String(useSidebar().open)}</span>;
    expect(() => render(<Probe />)).toThrow("useSidebar must be used within a SidebarProvider");
    vi.restoreAllMocks();
  });
});
