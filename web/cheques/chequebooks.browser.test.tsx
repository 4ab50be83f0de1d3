// The chequebooks page inside the real frame and style sheet, wide and narrow: the card
// grid, the form and its floating bank panel keep every text and control apart and inside
// the page. Screenshots land in web/test-results/chequebooks for a person to look at.
import "../index.css";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { cleanup, screen, within } from "@testing-library/react";
import { page, userEvent } from "vitest/browser";
import type { FrameServices } from "../app/frame/frame-contract.ts";
import { defaultFrameServices } from "../app/frame/frame-services.tsx";
import { loadWorkspaceProfile } from "../app/services/workspace-profile.ts";
import type { Bank, ChequeTemplate } from "../app/common/records.ts";
import { signIn } from "../templates/testing/fake-records-host.ts";
import { chequePicture } from "../testing/cheque-picture.ts";
import { box, hasOwnText, isShown, layoutChecks, overlaps, pageRoot, ready, screenshotsIn, settle, textHolders } from "../testing/layout-checks.ts";
import { installChequebookHost, type SavedChequebook } from "./testing/fake-chequebook-host.ts";
import { blankPages, blankScreens, noPayees } from "../app/test-support/frame-stand-ins.ts";
import { renderAppRoot } from "../app/test-support/render-app-root.tsx";

const shoot = screenshotsIn("../test-results/chequebooks");

const banks: Bank[] = [
  { id: "b-gulf", name: "Gulf Trade Bank", logoUrl: "/brand/zq-logo-b.png", source: "user", templateCount: 2 },
  { id: "b-enbd", name: "Emirates NBD", source: "catalog", templateCount: 12 },
  { id: "b-long", name: "First Abu Dhabi Commercial and Islamic Banking Corporation of the Emirates", source: "user", templateCount: 1 },
];

function templatesOf(bankId: string): ChequeTemplate[] {
  const make = (id: string, name: string, mm: [number, number], source: string): ChequeTemplate => ({
    id: `${bankId}-${id}`,
    name,
    bankId,
    currency: "AED",
    decimalPlaces: 2,
    imageUrl: chequePicture(Math.round(mm[0] * 4), Math.round(mm[1] * 4), source === "user" ? "#eef3ff" : "#f4efe4"),
    imageWidth: Math.round(mm[0] * 4),
    imageHeight: Math.round(mm[1] * 4),
    chequeWidthMm: mm[0],
    chequeHeightMm: mm[1],
    fontSize: 18,
    fields: [],
    source,
  });
  return [
    make("business", "Business current account cheque with a long descriptive name", [203.2, 88.9], "user"),
    make("standard", "Standard leaf", [175, 80], "catalog"),
  ];
}

const chequebooks: SavedChequebook[] = [
  { id: "c1", bankId: "b-gulf", templateId: "b-gulf-standard", accountNumber: "0012-345-678901", startingChequeNumber: 100001, endingChequeNumber: 100050, chequeLeafCount: 50 },
  { id: "c2", bankId: "b-enbd", templateId: "b-enbd-business", accountNumber: "AE07 0331 2345 6789 0123 456", chequeLeafCount: 25 },
  { id: "c3", bankId: "b-long", templateId: "b-long-standard", accountNumber: "77" },
  { id: "c4", bankId: "b-enbd", templateId: "b-enbd-standard", accountNumber: "1" },
];

async function showFrame(width: number) {
  await page.viewport(width, 900);
  signIn({ appType: "GENERAL", companyName: "Harbour Lettings" });
  installChequebookHost({
    banks,
    templates: Object.fromEntries(banks.map((bank) => [bank.id, templatesOf(bank.id)])),
    chequebooks,
  });
  const services: FrameServices = {
    host: {
      startupConnect: async () => ({ registration: loadWorkspaceProfile(), valid: true }),
      stopPrivateServer: async () => ({}),
      abortCatalogSync: () => {},
    },
    payees: noPayees,
    screens: blankScreens,
    pages: { ...blankPages, ChequebooksPage: defaultFrameServices.pages.ChequebooksPage },
  };
  renderAppRoot(services);
  await screen.findByRole("list", { name: "Chequebooks" });
  await ready();
}

// Every visible piece of text and every control, each as one box; the pictures under
// the cards' text are backgrounds and left out.
function visibleMarks(root: HTMLElement): HTMLElement[] {
  const marks = [...root.querySelectorAll<HTMLElement>("button, input, label, [data-slot=badge], [role=combobox]"), ...textHolders(root, "button, label")];
  // Texts inside the big card and template buttons count on their own.
  for (const element of root.querySelectorAll<HTMLElement>("[data-slot=chequebook-card] > button *, [data-slot=template-card] button *")) {
    if (hasOwnText(element)) marks.push(element);
  }
  return marks.filter((element) => element.closest("[aria-hidden=true]") === null && isShown(element));
}

// The card and template buttons are surfaces that hold other marks.
const isSurface = (element: Element) => element.matches("[data-slot=chequebook-card] > button, [data-slot=template-card] button");

const { expectNothingOverlaps, expectInsideColumn } = layoutChecks({ marks: visibleMarks, atLeast: 2, mayOverlap: (a, b) => isSurface(a) || isSurface(b) });

beforeEach(() => localStorage.clear());
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

describe.each([1200, 600])("at %i pixels", (width) => {
  it("lays out the chequebook cards", async () => {
    await showFrame(width);
    const root = pageRoot();
    const cards = within(screen.getByRole("list", { name: "Chequebooks" })).getAllByRole("listitem");
    const perRow = cards.filter((card) => Math.abs(box(card).top - box(cards[0]).top) < 1).length;
    expect(perRow).toBe(width >= 768 ? 3 : 1);
    await expectNothingOverlaps(root);
    expectInsideColumn(root);
    await shoot(`chequebook-list-${width}`);
  });

  it("lays out the edit form and keeps the bank panel inside the window", async () => {
    await showFrame(width);
    await userEvent.click(screen.getAllByRole("button", { name: "Edit Standard leaf" })[0]);
    await screen.findByRole("heading", { name: "Edit Chequebook" });
    await screen.findByRole("list", { name: "Cheque templates" });
    await ready();
    const root = pageRoot();
    await expectNothingOverlaps(root);
    expectInsideColumn(root);
    await shoot(`chequebook-form-${width}`);

    const trigger = screen.getByRole("combobox", { name: "1. Bank" });
    await userEvent.click(trigger);
    const panel = document.querySelector<HTMLElement>('[data-slot="bank-panel"]')!;
    await expect.poll(() => panel.style.visibility).toBe("visible");
    await settle();
    const [placed, anchor] = [box(panel), box(trigger)];
    expect(placed.left).toBeGreaterThanOrEqual(16 - 0.5);
    expect(placed.right).toBeLessThanOrEqual(window.innerWidth - 16 + 0.5);
    expect(placed.bottom).toBeLessThanOrEqual(window.innerHeight - 16 + 0.5);
    expect(Math.round(placed.width)).toBe(Math.round(anchor.width));
    expect(overlaps(placed, anchor)).toBe(false);
    await expectNothingOverlaps(panel);
    await shoot(`bank-panel-${width}`);
  });
});
