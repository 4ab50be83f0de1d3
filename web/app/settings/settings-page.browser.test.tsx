// The settings page inside the real frame and style sheet, on the host computer with
// LAN sharing on: no two texts or controls overlap, nothing leaves the content column,
// and the two-column blocks fold into one column on a narrow window. Screenshots land
// in web/test-results/settings for a person to look at.
import "../../index.css";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { cleanup, screen, within } from "@testing-library/react";
import { page, userEvent } from "vitest/browser";
import type { FrameServices } from "../frame/frame-contract.ts";
import { saveRuntimeConfig } from "../services/runtime-config.ts";
import { answer, installFakeShell, removeFakeShell } from "../test-support/fake-shell.ts";
import { loadWorkspaceProfile, saveWorkspaceProfile } from "../services/workspace-profile.ts";
import { SettingsPage } from "./settings-page.tsx";
import { CatalogSyncToast } from "../../host/catalog-sync-toast.tsx";
import { catalogSyncEvent } from "../frame/frame-events.ts";
import { box, isShown, layoutChecks, screenshotsIn, settle, textHolders } from "../../testing/layout-checks.ts";
import { blankPages, blankScreens, noPayees } from "../test-support/frame-stand-ins.ts";
import { renderAppRoot } from "../test-support/render-app-root.tsx";

const shoot = screenshotsIn("../../test-results/settings");

const hostStatus = {
  running: true,
  lanAccess: true,
  bindAddress: "0.0.0.0:3584",
  localUrl: "http://127.0.0.1:3584",
  lanUrl: "http://192.0.2.15:3584",
  dataDirectory: "/home/office/.local/share/tolvane/private",
  pairingCode: "482913",
};

const inventory = {
  platform: "Linux",
  printers: [
    { name: "Office_Laser_Second_Floor_Long_Queue_Name", isDefault: true, status: "is idle.  enabled since Mon 01 Jan 2026 09:00:00 AM", paperSize: "iso_a4_210x297mm" },
    { name: "Cheque_Printer", isDefault: false, status: null, paperSize: null },
  ],
  notes: ["Printing uses the system print dialog. This panel lists printers visible to the OS and each printer's configured paper size."],
};

async function showSettings(width: number, extra: Partial<FrameServices["host"]> = {}, screens: Partial<FrameServices["screens"]> = {}) {
  await page.viewport(1200, 900);
  installFakeShell((command) => {
    if (command === "private_server_status") return answer(hostStatus);
    if (command === "list_printers") return answer(inventory);
    return answer(null);
  });
  saveWorkspaceProfile({
    deploymentMode: "private",
    appType: "REAL_ESTATE",
    accountId: "account-1",
    deviceId: "mac-host",
    deviceName: "Front desk workstation in the main office",
    accountName: "Jane Doe",
    accountEmail: "accounts.payable@harbour-lettings.example",
    companyName: "Harbour Lettings and Property Management",
    companyAddress: "Unit 4, Quay Street\nHarbour District\nPort Town 1234",
    companyLogoUrl: "/brand/zq-logo-app.png",
  });
  saveRuntimeConfig({ mode: "private", apiBaseUrl: "http://127.0.0.1:3584/", lanSharing: true });
  const services: FrameServices = {
    host: {
      startupConnect: async () => ({ registration: loadWorkspaceProfile(), valid: true }),
      stopPrivateServer: async () => ({}),
      abortCatalogSync: () => {},
      ...extra,
    },
    payees: noPayees,
    screens: { ...blankScreens, ...screens },
    pages: { ...blankPages, SettingsPage },
  };
  renderAppRoot(services);
  await userEvent.click(await screen.findByRole("link", { name: "Settings" }));
  await screen.findByText("482913");
  await page.viewport(width, 900);
  await userEvent.click(screen.getByRole("button", { name: "Load printers" }));
  await screen.findByText("Cheque_Printer");
  await document.fonts.ready;
  await settle(400);
  return document.querySelector<HTMLElement>('[data-slot="settings-page"]')!;
}

// Every visible piece of text and every control, each as one box.
function visibleMarks(root: HTMLElement): HTMLElement[] {
  const marks = [...root.querySelectorAll<HTMLElement>("button, textarea, img, label, [data-slot=badge]"), ...textHolders(root, "button, label, option, select")];
  return marks.filter(isShown);
}

// The logo's edit and remove buttons float over the preview's corner on purpose.
const floatsOverLogo = (a: Element, b: Element) =>
  [a, b].some((element) => element.tagName === "IMG" && element.closest('[data-slot="company-logo-preview"]')) &&
  [a, b].some((element) => element.matches('[data-slot="company-logo-preview"] :is(button, label)'));

const checks = layoutChecks({ marks: visibleMarks, atLeast: 5, mayOverlap: floatsOverLogo, leftSlack: 0 });
const expectNothingOverlaps = checks.expectNothingOverlaps;

function expectInsideColumn(root: HTMLElement) {
  checks.expectInsideColumn(root);
  // Texts are not cut, except the device tile's value, which ends in an ellipsis by design.
  for (const element of visibleMarks(root)) {
    if (!element.textContent?.trim() || element.closest('[data-slot="settings-info-row"]')) continue;
    expect(element.scrollWidth, element.textContent).toBeLessThanOrEqual(element.clientWidth + 1);
  }
}

// The window is shot one screenful at a time down the scrolling column, so each shot
// keeps a readable scale.
async function shootWhole(name: string) {
  const scroller = document.querySelector<HTMLElement>('[data-slot="app-main"]')!;
  for (let shot = 0, top = 0; top < scroller.scrollHeight; shot += 1, top += scroller.clientHeight - 60) {
    scroller.scrollTop = top;
    await settle(100);
    await shoot(`${name}-${shot + 1}`);
  }
  scroller.scrollTop = 0;
}

async function choose(field: string, option: string) {
  await userEvent.click(screen.getByRole("combobox", { name: field }));
  await userEvent.click(await screen.findByRole("option", { name: option }));
  await expect.poll(() => document.querySelector('[role="listbox"]')).toBeNull();
}

const cards = (root: HTMLElement) => Array.from(root.children) as HTMLElement[];

beforeEach(() => localStorage.clear());
afterEach(() => {
  cleanup();
  removeFakeShell();
});

describe("the settings page under a paused catalog download", () => {
  it.each([1200, 600])("at %i px keeps Refresh and Logout reachable; Refresh retries the catalog and the card closes", async (width) => {
    let retries = 0;
    await showSettings(width, { retryCatalogSync: async () => void (retries += 1) }, { CatalogSyncToast });
    window.dispatchEvent(
      new CustomEvent(catalogSyncEvent, { detail: { status: "error", message: "Could not reach the remote service." } }),
    );
    const card = await screen.findByText("Catalog download paused");
    document.querySelector<HTMLElement>('[data-slot="app-main"]')!.scrollTop = 0;
    await settle(100);
    const account = within(document.querySelector<HTMLElement>('[data-slot="account-card"]')!);
    for (const name of ["Refresh", "Logout"]) {
      const button = account.getByRole("button", { name });
      const { left, right, top, bottom } = box(button);
      expect(button.contains(document.elementFromPoint((left + right) / 2, (top + bottom) / 2)), name).toBe(true);
    }
    await userEvent.click(account.getByRole("button", { name: "Refresh" }));
    await expect.poll(() => retries).toBe(1);
    await userEvent.click(screen.getByRole("button", { name: "Close" }));
    await expect.poll(() => card.isConnected).toBe(false);
  });
});

describe("the settings page", () => {
  it("on a wide window sets the account actions beside the account and the logo beside the address", async () => {
    const root = await showSettings(1200);
    expect(box(root).width).toBeLessThanOrEqual(72 * 16);
    const [account, company] = cards(root);
    const name = screen.getByRole("heading", { name: "Harbour Lettings and Property Management" });
    const logout = screen.getByRole("button", { name: "Logout" });
    expect(box(logout).left).toBeGreaterThan(box(name).right);
    const actionsMiddle = (box(logout).top + box(logout).bottom) / 2;
    expect(Math.abs(actionsMiddle - (box(account).top + box(account).bottom) / 2)).toBeLessThan(2);

    const preview = company.querySelector('[data-slot="company-logo-preview"]')!;
    const address = screen.getByRole("textbox", { name: "Company address" });
    expect(box(preview).width).toBeCloseTo(160, 0);
    expect(box(preview).height).toBe(144);
    expect(box(address).left).toBeGreaterThanOrEqual(box(preview).right + 15.5);

    for (const [upper, lower] of cards(root).slice(0, -1).map((card, i) => [card, cards(root)[i + 1]])) {
      expect(box(lower).top - box(upper).bottom).toBeCloseTo(16, 0);
    }
    await expectNothingOverlaps(root);
    expectInsideColumn(root);
    await shootWhole("settings-1200");

    // In the narrow logo box the empty-preview text stays clear of the corner buttons.
    await userEvent.click(screen.getByRole("button", { name: "Remove company logo" }));
    expect(screen.getByText("No company logo").checkVisibility()).toBe(true);
    await expectNothingOverlaps(company);
    await shoot("settings-1200-logo-removed");
  });

  it("on a narrow window stacks each card's blocks and still keeps everything apart", async () => {
    const root = await showSettings(600);
    const name = screen.getByRole("heading", { name: "Harbour Lettings and Property Management" });
    const logout = screen.getByRole("button", { name: "Logout" });
    expect(box(logout).top).toBeGreaterThan(box(name).bottom);
    const preview = document.querySelector('[data-slot="company-logo-preview"]')!;
    expect(box(screen.getByRole("textbox", { name: "Company address" })).top).toBeGreaterThan(box(preview).bottom);
    const sheet = document.querySelector('[data-slot="print-preview-sheet"]')!;
    expect(box(sheet).top).toBeGreaterThan(box(screen.getByRole("checkbox", { name: "Flip vertically" })).bottom);
    await expectNothingOverlaps(root);
    expectInsideColumn(root);
    await shootWhole("settings-600");
  });

  it("keeps the preview's cheque inside the sheet for every placement", async () => {
    const root = await showSettings(1200);
    const sheet = root.querySelector('[data-slot="print-preview-sheet"]')!;
    const face = screen.getByText("Cheque");
    for (const orientation of ["Landscape", "Portrait"]) {
      await choose("Orientation", orientation);
      for (const position of ["Top left", "Top center", "Bottom right"]) {
        await choose("Position", position);
        const [outer, inner] = [box(sheet), box(face)];
        expect(inner.left).toBeGreaterThanOrEqual(outer.left - 0.5);
        expect(inner.right).toBeLessThanOrEqual(outer.right + 0.5);
        expect(inner.top).toBeGreaterThanOrEqual(outer.top - 0.5);
        expect(inner.bottom).toBeLessThanOrEqual(outer.bottom + 0.5);
        // Upright means a tall face on the page, lying means a wide one.
        expect(inner.height > inner.width).toBe(orientation === "Portrait");
      }
    }
    await userEvent.click(screen.getByRole("checkbox", { name: "Flip horizontally" }));
    await settle(50);
    await sheet.scrollIntoView();
    await shoot("preview-portrait-bottom-right-flipped");
  });
});
