// The chequebooks page inside the real frame and style sheet, wide and narrow: the card
// grid, the form and its floating bank panel keep every text and control apart and inside
// the page. Screenshots land in web/test-results/chequebooks for a person to look at.
import "../index.css";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { cleanup, render, screen, within } from "@testing-library/react";
import { page, userEvent } from "vitest/browser";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { AppShell } from "../app/app-shell.tsx";
import type { FrameServices } from "../app/frame-contract.ts";
import { defaultFrameServices, FrameServicesProvider } from "../app/frame-services.tsx";
import { ThemeProvider } from "../app/theme.tsx";
import { loadWorkspaceProfile } from "../app/workspace-profile.ts";
import type { Bank, ChequeTemplate } from "../templates/template-model.ts";
import { signIn } from "../templates/testing/fake-records-host.ts";
import { installChequebookHost, type SavedChequebook } from "./testing/fake-chequebook-host.ts";

const shots = "../test-results/chequebooks";
const settle = (ms = 300) => new Promise((resolve) => setTimeout(resolve, ms));
const box = (element: Element) => element.getBoundingClientRect();
const overlaps = (a: DOMRect, b: DOMRect) =>
  a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 && b.top < a.bottom - 0.5;

function chequePicture(width: number, height: number, tint: string): string {
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext("2d")!;
  context.fillStyle = tint;
  context.fillRect(0, 0, width, height);
  context.strokeStyle = "#5b6b8c";
  context.lineWidth = 2;
  for (const y of [0.4, 0.55, 0.7]) {
    context.beginPath();
    context.moveTo(width * 0.08, height * y);
    context.lineTo(width * 0.75, height * y);
    context.stroke();
  }
  context.fillStyle = "#22314f";
  context.font = `bold ${Math.round(height * 0.08)}px sans-serif`;
  context.fillText("PAY", width * 0.08, height * 0.36);
  return canvas.toDataURL("image/png");
}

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
    screens: {},
    pages: { ChequebooksPage: defaultFrameServices.pages.ChequebooksPage },
  };
  render(
    <QueryClientProvider client={new QueryClient()}>
      <ThemeProvider>
        <FrameServicesProvider services={services}>
          <AppShell />
        </FrameServicesProvider>
      </ThemeProvider>
    </QueryClientProvider>,
  );
  await screen.findByRole("list", { name: "Chequebooks" });
  await ready();
}

async function ready() {
  await document.fonts.ready;
  await expect.poll(() => Array.from(document.images).every((image) => image.complete && image.naturalWidth > 0)).toBe(true);
  await settle();
}

const pageRoot = () => document.querySelector<HTMLElement>('[data-slot="app-main"] main')!;

// Every visible piece of text and every control, each as one box; the pictures under
// the cards' text are backgrounds and left out.
function visibleMarks(root: HTMLElement): HTMLElement[] {
  const marks = Array.from(root.querySelectorAll<HTMLElement>("button, input, label, [data-slot=badge], [role=combobox]"));
  for (const element of root.querySelectorAll<HTMLElement>("*")) {
    const ownText = Array.from(element.childNodes).some((node) => node.nodeType === Node.TEXT_NODE && node.textContent!.trim());
    if (ownText && !element.closest("button, label")) marks.push(element);
  }
  // Texts inside the big card and template buttons count on their own.
  for (const element of root.querySelectorAll<HTMLElement>("[data-slot=chequebook-card] > button *, [data-slot=template-card] button *")) {
    const ownText = Array.from(element.childNodes).some((node) => node.nodeType === Node.TEXT_NODE && node.textContent!.trim());
    if (ownText) marks.push(element);
  }
  return marks.filter((element) => {
    const rect = box(element);
    const decorative = element.closest("[aria-hidden=true]") !== null;
    return !decorative && rect.width > 1 && rect.height > 1 && element.checkVisibility({ opacityProperty: true, visibilityProperty: true });
  });
}

// The card and template buttons are surfaces that hold other marks.
const isSurface = (element: Element) => element.matches("[data-slot=chequebook-card] > button, [data-slot=template-card] button");

function expectNothingOverlaps(root: HTMLElement) {
  const marks = visibleMarks(root);
  expect(marks.length).toBeGreaterThan(2);
  for (const [i, a] of marks.entries()) {
    for (const b of marks.slice(i + 1)) {
      if (a.contains(b) || b.contains(a) || isSurface(a) || isSurface(b)) continue;
      if (overlaps(box(a), box(b))) {
        throw new Error(`"${a.textContent || a.outerHTML.slice(0, 80)}" overlaps "${b.textContent || b.outerHTML.slice(0, 80)}"`);
      }
    }
  }
}

function expectInsideColumn(root: HTMLElement) {
  const column = box(root);
  expect(root.scrollWidth).toBeLessThanOrEqual(root.clientWidth);
  for (const element of visibleMarks(root)) {
    const rect = box(element);
    expect(rect.left).toBeGreaterThanOrEqual(column.left - 0.5);
    expect(rect.right).toBeLessThanOrEqual(column.right + 0.5);
  }
}

async function shoot(name: string) {
  await page.screenshot({ path: `${shots}/${name}.png` });
}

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
    expectNothingOverlaps(root);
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
    expectNothingOverlaps(root);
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
    expectNothingOverlaps(panel);
    await shoot(`bank-panel-${width}`);
  });
});
