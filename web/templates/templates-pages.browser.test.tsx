// The banks and templates page, the bank choice and the template chooser inside the real
// frame and style sheet, wide and narrow: no two texts or controls overlap, nothing
// leaves the content column, and the chooser draws its cards to one scale. Screenshots
// land in web/test-results/templates for a person to look at.
import "../index.css";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { cleanup, screen, within } from "@testing-library/react";
import { page, userEvent } from "vitest/browser";
import type { FrameServices } from "../app/frame/frame-contract.ts";
import { defaultFrameServices } from "../app/frame/frame-services.tsx";
import { loadWorkspaceProfile } from "../app/services/workspace-profile.ts";
import type { Bank, ChequeTemplate } from "../app/common/records.ts";
import { installRecordsHost, signIn } from "./testing/fake-records-host.ts";
import { chequePicture } from "../testing/cheque-picture.ts";
import { box, isShown, layoutChecks, pageRoot, ready, screenshotsIn, settle, textHolders } from "../testing/layout-checks.ts";
import { blankPages, blankScreens, noPayees } from "../app/test-support/frame-stand-ins.ts";
import { renderAppRoot } from "../app/test-support/render-app-root.tsx";

const shoot = screenshotsIn("../test-results/templates");

const banks: Bank[] = [
  { id: "b-gulf", name: "Gulf Trade Bank", logoUrl: "/brand/zq-logo-b.png", logoKey: "zq.png", source: "user", isUserBank: true, templateCount: 1, customTemplateCount: 2 },
  { id: "b-enbd", name: "Emirates NBD", source: "catalog", isUserBank: false, templateCount: 4, customTemplateCount: 1 },
  { id: "b-long", name: "First Abu Dhabi Commercial and Islamic Banking Corporation of the Emirates", source: "user", isUserBank: true, templateCount: 12, customTemplateCount: 0 },
  { id: "b-hsbc", name: "HSBC Bank Middle East", source: "catalog", isUserBank: false, templateCount: 0, customTemplateCount: 3 },
  { id: "b-mash", name: "Mashreq Bank", source: "catalog", isUserBank: false, templateCount: 2, customTemplateCount: 0 },
];

function templatesOf(bankId: string): ChequeTemplate[] {
  const make = (id: string, name: string, mm: [number, number], source: string, sortOrder?: number): ChequeTemplate => ({
    id,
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
    sortOrder,
  });
  return [
    make(`${bankId}-business`, "Business current account cheque with a long descriptive name", [203.2, 88.9], "user"),
    make(`${bankId}-personal`, "Personal", [150, 70], "user"),
    make(`${bankId}-standard`, "Standard leaf", [175, 80], "catalog", 1),
    make(`${bankId}-small`, "Small leaf", [120, 60], "catalog", 2),
  ];
}

async function showFrame(view: "Templates & Banks" | "Print Cheques", width: number) {
  await page.viewport(1200, 900);
  signIn({ safetyPasswordRequired: true, companyName: "Harbour Lettings" });
  installRecordsHost({ banks, templates: { "b-gulf": templatesOf("b-gulf"), "b-enbd": templatesOf("b-enbd") } });
  const { ChooseBankPage, TemplateChooser, TemplatesAndBanksPage } = defaultFrameServices.pages;
  const services: FrameServices = {
    host: {
      startupConnect: async () => ({ registration: loadWorkspaceProfile(), valid: true }),
      stopPrivateServer: async () => ({}),
      abortCatalogSync: () => {},
    },
    payees: noPayees,
    screens: blankScreens,
    pages: { ...blankPages, ChooseBankPage, TemplateChooser, TemplatesAndBanksPage },
  };
  renderAppRoot(services);
  await userEvent.click(await screen.findByRole("link", { name: view }));
  await page.viewport(width, 900);
  await screen.findByRole("list", { name: "Banks" });
  await ready();
}

// Every visible piece of text and every control, each as one box.
function visibleMarks(root: HTMLElement): HTMLElement[] {
  const marks = [...root.querySelectorAll<HTMLElement>("button, input, img, label, [data-slot=badge], [role=combobox]"), ...textHolders(root, "button, label")];
  return marks.filter((element) => element.closest("[aria-hidden=true]") === null && isShown(element));
}

// Marks that float over a card on purpose: the corner buttons, count badges and stars lie
// on the card's own button, clear of its picture (a logo's or a cheque's lettering); only
// the full-screen button lies on a cheque's picture.
const floatsOnPicture = (a: Element, b: Element) => {
  const corner = "[data-slot=badge], [data-slot=template-count], [data-slot=user-bank-star], [data-slot=user-template-star], [aria-label^='Edit '], [aria-label^='Delete '], [aria-label^='View ']";
  const [floating, under] = a.matches(corner) || a.closest(corner) ? [a, b] : [b, a];
  if (!(floating.matches(corner) || floating.closest(corner))) return false;
  if (under.tagName === "IMG" && !floating.matches("[aria-label^='View ']")) return false;
  const card = floating.closest("li");
  return card !== null && card.contains(under) && (under.matches("button") || under.closest("button") !== null);
};

const { expectNothingOverlaps, expectInsideColumn } = layoutChecks({ marks: visibleMarks, atLeast: 4, mayOverlap: floatsOnPicture });

function expectInsideViewport(element: Element) {
  const rect = box(element);
  expect(rect.left).toBeGreaterThanOrEqual(0);
  expect(rect.top).toBeGreaterThanOrEqual(0);
  expect(rect.right).toBeLessThanOrEqual(window.innerWidth);
  expect(rect.bottom).toBeLessThanOrEqual(window.innerHeight);
}

beforeEach(() => localStorage.clear());
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

// Rendering the whole frame twice per width takes long on a loaded machine.
describe.each([1200, 600])("at %i pixels", (width) => {
  it("lays out the bank list, the bank dialog and a bank's templates", async () => {
    await showFrame("Templates & Banks", width);
    const root = pageRoot();
    const cards = within(screen.getByRole("list", { name: "Banks" })).getAllByRole("listitem");
    expect(cards).toHaveLength(4);
    const tiles = cards.map((card) => box(card.querySelector('[data-slot="bank-logo-tile"]')!));
    for (const tile of tiles) expect(tile.width / tile.height).toBeCloseTo(16 / 9, 1);
    // Cards of one row share their top; a narrow window has fewer per row.
    const perRow = tiles.filter((tile) => Math.abs(tile.top - tiles[0].top) < 1).length;
    expect(perRow).toBe(width >= 1024 ? 4 : 2);
    await expectNothingOverlaps(root);
    expectInsideColumn(root);
    await shoot(`bank-list-${width}`);

    await userEvent.click(screen.getByRole("button", { name: "Edit Gulf Trade Bank" }));
    const dialog = await screen.findByRole("dialog");
    await ready();
    // A busy machine may still be running the dialog's opening animation.
    await expect.poll(() => dialog.getAnimations({ subtree: true }).length).toBe(0);
    expectInsideViewport(dialog);
    await expectNothingOverlaps(dialog);
    await shoot(`bank-dialog-${width}`);
    await userEvent.keyboard("{Escape}");
    await expect.poll(() => screen.queryByRole("dialog")).toBeNull();

    await userEvent.click(screen.getByRole("button", { name: "Gulf Trade Bank" }));
    await screen.findByRole("heading", { name: "Gulf Trade Bank" });
    await ready();
    const templateRoot = pageRoot();
    const pictures = within(templateRoot).getAllByRole("img");
    expect(pictures).toHaveLength(2);
    for (const picture of pictures) expect(box(picture).width / box(picture).height).toBeCloseTo(2.35, 1);
    await expectNothingOverlaps(templateRoot);
    expectInsideColumn(templateRoot);
    await shoot(`bank-templates-${width}`);

    await userEvent.click(within(templateRoot).getAllByRole("button", { name: "Delete template" })[0]);
    const confirm = await screen.findByRole("alertdialog");
    await settle();
    expect(within(confirm).getByLabelText("Safety password")).toBeVisible();
    expectInsideViewport(confirm);
    await expectNothingOverlaps(confirm);
    await shoot(`delete-template-${width}`);
  });

  it("lays out the bank choice and the template chooser with one scale for all cards", async () => {
    await showFrame("Print Cheques", width);
    const root = pageRoot();
    expect(within(screen.getByRole("list", { name: "Banks" })).getAllByRole("listitem")).toHaveLength(5);
    await expectNothingOverlaps(root);
    expectInsideColumn(root);
    await shoot(`choose-bank-${width}`);

    await userEvent.click(screen.getByRole("button", { name: "Gulf Trade Bank" }));
    await screen.findByRole("list", { name: "Cheque templates" });
    await ready();
    const chooser = pageRoot();
    const cards = within(screen.getByRole("list", { name: "Cheque templates" })).getAllByRole("listitem");
    // The widest leaf (203.2 mm) sets the scale: 360 / 203.2 pixels a millimetre.
    const scale = 360 / 203.2;
    const expected = [175, 120, 203.2, 150].map((mm) => Math.round(mm * scale));
    expect(cards.map((card) => Math.round(box(card).width))).toEqual(expected);
    for (const card of cards) {
      const picture = box(card.querySelector("img")!);
      const [leafWidth, leafHeight] = within(card).getByText(/mm$/).textContent!.split(/ × | mm/).map(Number);
      expect(picture.width / picture.height).toBeCloseTo(leafWidth / leafHeight, 1);
    }
    await expectNothingOverlaps(chooser);
    expectInsideColumn(chooser);
    await shoot(`template-chooser-${width}`);

    await userEvent.click(screen.getByRole("button", { name: "View Personal full screen" }));
    const viewer = await screen.findByRole("dialog");
    await ready();
    expectInsideViewport(viewer);
    expect(box(within(viewer).getByRole("img")).height).toBeLessThanOrEqual(window.innerHeight * 0.78 + 0.5);
    await shoot(`template-viewer-${width}`);
  });
});
