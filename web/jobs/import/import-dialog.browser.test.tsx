// The import dialog in Chromium with the real style sheet: a chosen workbook is read on a
// worker thread while "Checking file…" shows, and a long error list scrolls inside the
// dialog without pushing its buttons off the window. Screenshots land in
// web/test-results/import for a person to look at.
import "../../index.css";
import { afterEach, beforeEach, expect, it } from "vitest";
import { cleanup, render, screen } from "@testing-library/react";
import { page } from "vitest/browser";
import { ImportChequesDialog } from "./import-cheques-dialog.tsx";
import type { ChequeImportData } from "./cheque-import.ts";
import { workbookFile } from "./testing/sheet-files.ts";
import { box, isShown, layoutChecks, screenshotsIn, settle, textHolders } from "../../testing/layout-checks.ts";

const shoot = screenshotsIn("../../test-results/import");
const RealWorker = window.Worker;
let workersStarted: number;

beforeEach(async () => {
  await page.viewport(1024, 720);
  workersStarted = 0;
  window.Worker = class extends RealWorker {
    constructor(url: string | URL, options?: WorkerOptions) {
      super(url, options);
      workersStarted += 1;
    }
  };
});

afterEach(() => {
  cleanup();
  window.Worker = RealWorker;
});

function choose(rows: unknown[][]) {
  const { bytes } = workbookFile("xlsx", [{ name: "Schedule", rows }]);
  const transfer = new DataTransfer();
  transfer.items.add(new File([bytes as BlobPart], "schedule.xlsx"));
  const input = document.querySelector<HTMLInputElement>("#cheque-import-file")!;
  input.files = transfer.files;
  input.dispatchEvent(new Event("change", { bubbles: true }));
}

const { expectNothingOverlaps } = layoutChecks({
  marks: (root) => [...textHolders(root, "button, [data-slot=badge], [data-slot=import-errors]"), ...root.querySelectorAll<HTMLElement>("button")].filter(isShown),
  atLeast: 8,
  mayOverlap: (a, b) => Boolean(a.closest("[data-slot=import-errors]") || b.closest("[data-slot=import-errors]")),
});

it("reads a workbook on a worker thread and offers its cheques", async () => {
  const imported: ChequeImportData[] = [];
  render(<ImportChequesDialog open onOpenChange={() => {}} decimalPlaces={2} onImport={(data) => imported.push(data)} />);
  const rows = Array.from({ length: 1000 }, (_, i) => [`${(i % 28) + 1}/03/2026`, 100 + i, `Tenant ${i}`]);
  choose([["Date", "Amount", "Payee"], ...rows]);
  expect(await screen.findByText("Checking file…")).toBeVisible();
  // Starting the worker and reading 1,000 rows can take seconds on a loaded machine.
  expect(await screen.findByText("1000 to import")).toBeVisible();
  expect(screen.queryByText("Checking file…")).toBeNull();
  expect(workersStarted).toBe(1);
  await settle();
  const dialog = screen.getByRole("dialog");
  await expectNothingOverlaps(dialog);
  await shoot("accepted");
  screen.getByRole("button", { name: "Import" }).click();
  expect(imported.map((data) => [data.sheetName, data.chequeCount, data.cheques[999].payee])).toEqual([["Schedule", 1000, "Tenant 999"]]);
});

it("keeps a long error list scrolling inside the dialog, buttons in view", async () => {
  render(<ImportChequesDialog open onOpenChange={() => {}} decimalPlaces={2} onImport={() => {}} />);
  choose([["Date", "Amount", "Payee"], ...Array.from({ length: 200 }, () => ["someday", "n/a", ""])]);
  const errors = await screen.findByRole("alert");
  expect(errors.children).toHaveLength(600);
  expect(errors.scrollHeight).toBeGreaterThan(errors.clientHeight);
  await settle();
  for (const name of ["Download Sample Template", "Cancel", "Import"]) {
    const button = box(screen.getByRole("button", { name }));
    expect(button.bottom).toBeLessThanOrEqual(window.innerHeight);
  }
  await expectNothingOverlaps(screen.getByRole("dialog"));
  await shoot("errors");
});
