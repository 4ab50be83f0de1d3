// The payees directory inside the real frame and style sheet, on a wide and a narrow
// window: no two texts or controls overlap, nothing leaves the content column, no text
// is cut. Screenshots land in web/test-results/payees for a person to look at.
import "../index.css";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { cleanup, render, screen, within } from "@testing-library/react";
import { page, userEvent } from "vitest/browser";
import type { FrameServices } from "../app/frame/frame-contract.ts";
import type { Payee } from "../app/common/records.ts";
import { saveRuntimeConfig } from "../app/services/runtime-config.ts";
import { loadWorkspaceProfile, saveWorkspaceProfile } from "../app/services/workspace-profile.ts";
import { box, isShown, layoutChecks, screenshotsIn, settle, textHolders } from "../testing/layout-checks.ts";
import { PayeesDirectory } from "./payees-directory.tsx";
import { blankPages, blankScreens } from "../app/test-support/frame-stand-ins.ts";
import { renderAppRoot } from "../app/test-support/render-app-root.tsx";

const shoot = screenshotsIn("../test-results/payees");

const payee = (id: string, name: string, phone: string | null, address: string | null): Payee => ({
  id,
  name,
  phone,
  address,
  createdAt: "2026-02-14T09:15:00+00:00",
  updatedAt: "2026-02-14T09:15:00+00:00",
});

const listed = [
  payee("a", "Acme Trading", "+44 20 7946 0000", "1 Quay Street, Harbour District"),
  payee("b", "Northern Harbour Property Management and Lettings Cooperative Society Limited", null, "Unit 14, Riverside Business Park, Old Mill Lane, Port Town 1234"),
  payee("c", "Bay Stores", "0800 123 456", null),
  payee("d", "Café Nord", null, null),
];

// The sidebar's links are on screen at full width only, so the page is opened there first.
async function showDirectory(width: number) {
  await page.viewport(1200, 900);
  saveWorkspaceProfile({ deploymentMode: "cloud", deviceId: "browser-test", appType: "GENERAL", companyName: "Harbour Lettings" });
  saveRuntimeConfig({ mode: "cloud", apiBaseUrl: "https://cloud.invalid/", lanSharing: false });
  const services: FrameServices = {
    host: {
      startupConnect: async () => ({ registration: loadWorkspaceProfile(), valid: true }),
      stopPrivateServer: async () => ({}),
      abortCatalogSync: () => {},
    },
    payees: {
      listPayees: async () => listed,
      createPayee: async () => false,
      updatePayee: async () => false,
      // Never settles, so the confirmation can be looked at while the delete runs.
      deletePayee: () => new Promise(() => {}),
    },
    screens: blankScreens,
    pages: { ...blankPages, PayeesDirectory },
  };
  renderAppRoot(services);
  await userEvent.click(await screen.findByRole("link", { name: "Payees Directory" }));
  await screen.findByText("Acme Trading");
  await page.viewport(width, 900);
  await document.fonts.ready;
  await settle();
  return document.querySelector<HTMLElement>('[data-slot="payees-directory"]')!;
}

// Every visible piece of text and every control, each as one box.
function visibleMarks(root: HTMLElement): HTMLElement[] {
  const marks = [...root.querySelectorAll<HTMLElement>("button, input, label"), ...textHolders(root, "button, label")];
  return marks.filter(isShown);
}

const checks = layoutChecks({ marks: visibleMarks, atLeast: 10, leftSlack: 0 });

async function expectLaidOutCleanly(root: HTMLElement) {
  await checks.expectNothingOverlaps(root);
  checks.expectInsideColumn(root);
  for (const element of visibleMarks(root)) {
    if (element.tagName !== "INPUT") expect(element.scrollWidth, element.textContent!).toBeLessThanOrEqual(element.clientWidth + 1);
    // Readable: nothing smaller than the kit's extra-small text.
    expect(parseFloat(getComputedStyle(element).fontSize)).toBeGreaterThanOrEqual(12);
  }
}

const row = (name: string) => screen.getByRole("listitem", { name });
const rowText = (name: string) => row(name).querySelector("p")!;

beforeEach(() => localStorage.clear());
afterEach(cleanup);

describe("the payees directory", () => {
  it("on a wide window keeps each row's buttons beside its text and the add button beside the name", async () => {
    const root = await showDirectory(1200);
    const name = document.getElementById("payee-name")!;
    const save = screen.getByRole("button", { name: "Save payee" });
    expect(box(save).left).toBeGreaterThan(box(name).right);
    expect(Math.abs(box(save).top - box(name).top)).toBeLessThan(1);
    const [phone, address] = [document.getElementById("payee-phone")!, document.getElementById("payee-address")!];
    expect(box(address).left).toBeGreaterThan(box(phone).right);
    expect(box(address).top).toBeCloseTo(box(phone).top, 0);
    for (const name of ["Acme Trading", "Bay Stores"]) {
      expect(box(within(row(name)).getByRole("button", { name: "Edit" })).left).toBeGreaterThan(box(rowText(name)).right);
    }
    await expectLaidOutCleanly(root);
    await shoot("payees-1200");

    await userEvent.click(within(row("Bay Stores")).getByRole("button", { name: "Edit" }));
    await userEvent.fill(document.getElementById("payee-name")!, "acme trading");
    await settle(100);
    expect(screen.getByText("This payee already exists in your saved list.")).toBeVisible();
    await expectLaidOutCleanly(root);
    await shoot("payees-1200-editing");

    await userEvent.click(within(row("Acme Trading")).getByRole("button", { name: "Delete" }));
    await userEvent.click(within(screen.getByRole("alertdialog")).getByRole("button", { name: "Delete" }));
    await settle();
    const dialog = screen.getByRole("alertdialog");
    expect(box(dialog).right).toBeLessThanOrEqual(window.innerWidth);
    await shoot("payees-1200-deleting");
  });

  it("on a narrow window puts each row's buttons under its text and still keeps everything apart", async () => {
    const root = await showDirectory(600);
    const longName = listed[1].name;
    expect(box(within(row(longName)).getByRole("button", { name: "Edit" })).top).toBeGreaterThan(box(rowText(longName)).bottom);
    const [phone, address] = [document.getElementById("payee-phone")!, document.getElementById("payee-address")!];
    expect(box(address).left).toBeGreaterThan(box(phone).right);
    await expectLaidOutCleanly(root);
    await shoot("payees-600");

    await userEvent.click(within(row("Acme Trading")).getByRole("button", { name: "Edit" }));
    await settle(100);
    await expectLaidOutCleanly(root);
    await shoot("payees-600-editing");

    await userEvent.click(within(row("Bay Stores")).getByRole("button", { name: "Delete" }));
    await settle();
    const dialog = screen.getByRole("alertdialog");
    expect(box(dialog).left).toBeGreaterThanOrEqual(0);
    expect(box(dialog).right).toBeLessThanOrEqual(window.innerWidth);
    await shoot("payees-600-confirm");
  });

  it("shows the empty state in the column", async () => {
    await page.viewport(1200, 900);
    render(
      <div data-slot="app-main" className="h-svh overflow-auto">
        <PayeesDirectory payees={[]} onSavePayee={async () => true} onEditPayee={async () => true} onDeletePayee={async () => {}} />
      </div>,
    );
    await document.fonts.ready;
    const empty = screen.getByText("No payees yet");
    const column = box(document.querySelector('[data-slot="payees-directory"]')!);
    expect(box(empty).width).toBeCloseTo(column.width - 32, 0);
    await shoot("payees-empty");
  });
});
