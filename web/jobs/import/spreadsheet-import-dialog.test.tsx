import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState, type ComponentType } from "react";
import { installFakeShell, removeFakeShell } from "../../app/test-support/fake-shell.ts";
import { chequeSampleRows } from "./cheque-import.ts";
import { downloadEndedEvent } from "./file-download.ts";
import { ImportChequesDialog } from "./import-cheques-dialog.tsx";
import { PaymentDetailImportDialog } from "./payment-detail-import-dialog.tsx";
import { sampleCsvText } from "./sample-template.ts";
import type { SpreadsheetImportDialogProps } from "./spreadsheet-import-dialog.tsx";

type AnyDialog = ComponentType<SpreadsheetImportDialogProps<never>>;

let downloads: { name: string; url: string; blob: Blob }[];
let revoked: string[];
let recordDownload: (event: MouseEvent) => void;

beforeEach(() => {
  downloads = [];
  revoked = [];
  const blobs = new Map<string, Blob>();
  URL.createObjectURL = (blob: Blob) => {
    const url = `blob:tolvane://localhost/${blobs.size}`;
    blobs.set(url, blob);
    return url;
  };
  URL.revokeObjectURL = (url: string) => void revoked.push(url);
  // Records what a download link would save, instead of jsdom's missing navigation.
  recordDownload = (event) => {
    const link = event.target as HTMLAnchorElement;
    if (link.tagName !== "A" || !link.download) return;
    event.preventDefault();
    downloads.push({ name: link.download, url: link.href, blob: blobs.get(link.href)! });
  };
  document.addEventListener("click", recordDownload);
});

afterEach(() => {
  document.removeEventListener("click", recordDownload);
  cleanup();
  removeFakeShell();
  vi.useRealTimers();
});

function Harness({ Dialog, onImport }: { Dialog: AnyDialog; onImport: (data: unknown) => void }) {
  const [open, setOpen] = useState(true);
  return (
    <>
      <button type="button" onClick={() => setOpen(true)}>
        Reopen
      </button>
      <Dialog open={open} onOpenChange={setOpen} decimalPlaces={2} onImport={onImport as never} />
    </>
  );
}

const csv = (name: string, text: string) => new File([text], name, { type: "text/csv" });
const fileInput = () => document.querySelector<HTMLInputElement>('input[type="file"]')!;

describe.each([
  {
    Dialog: ImportChequesDialog as AnyDialog,
    id: "cheque-import-file",
    texts: [
      "Import Cheques",
      "Importing will overwrite the current job. Supported files: CSV, TSV, XLSX, XLS, XLSM, ODS.",
      "Required Columns:",
      "Date* (DD/MM/YYYY)",
      "Crossing (None, A/C Payee, or Non Negotiable)",
      "Detail Columns (only first entry will be used)",
      "Decimal Places",
    ],
    good: "Date,Amount,Payee\n1/2/2026,5,X\n2/2/2026,6,Y\n3/2/2026,7,Z",
    count: ["Cheques", "3 to import"],
    sampleName: "cheque-import-sample-template.csv",
  },
  {
    Dialog: PaymentDetailImportDialog as AnyDialog,
    id: "payment-details-import-file",
    texts: [
      "Import Payment Details",
      "Importing will replace the current payment detail rows. Supported files: CSV, TSV, XLSX, XLS, XLSM, ODS.",
      "Amount*",
      "Date (DD/MM/YYYY)",
      "Header-Level Columns (first row only):",
      "Voucher No",
    ],
    good: "Amount\n5\n6\n7",
    count: ["Payment rows", "3 to import"],
    sampleName: "payment-details-import-sample-template.csv",
  },
])("$id dialog", ({ Dialog, id, texts, good, count, sampleName }) => {
  it("shows its texts and a file field that takes the spreadsheet types", () => {
    render(<Harness Dialog={Dialog} onImport={() => {}} />);
    for (const text of [...texts, "Spreadsheet file", "CSV, XLSX, XLS, XLSM, TSV, or ODS", "Browse"]) {
      expect(screen.getByText(text)).toBeInTheDocument();
    }
    expect(fileInput()).toHaveAttribute("id", id);
    expect(fileInput()).toHaveAttribute("accept", ".csv,.tsv,.xlsx,.xls,.xlsm,.ods");
    expect(screen.getByRole("button", { name: "Import" })).toBeDisabled();
  });

  it("checks a chosen file, hands over its rows on Import and closes", async () => {
    const user = userEvent.setup();
    const onImport = vi.fn();
    render(<Harness Dialog={Dialog} onImport={onImport} />);
    await user.upload(fileInput(), csv("march.csv", good));
    expect(screen.getByText("march.csv")).toBeInTheDocument();
    expect(await screen.findByText(count[1])).toBeInTheDocument();
    expect(screen.getByText(count[0])).toBeInTheDocument();
    expect(screen.getByText("Sheet1")).toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: "Import" }));
    expect(onImport).toHaveBeenCalledTimes(1);
    expect(onImport.mock.calls[0][0]).toMatchObject({ sheetName: "Sheet1" });
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
  });

  it("lists every error, keeps Import off, and forgets the file when closed", async () => {
    const user = userEvent.setup();
    const onImport = vi.fn();
    render(<Harness Dialog={Dialog} onImport={onImport} />);
    await user.upload(fileInput(), csv("bad.csv", "Amount,Date,Payee\nn/a,1/1/2026,X\n5,32/1/2026,Y"));
    const alert = await screen.findByRole("alert");
    expect(alert).toHaveTextContent("Row 2: Amount must be a valid number with up to 2 decimal places.");
    expect(alert.textContent).toMatch(/Row 2: .*Row 3: Date must be a valid date\./);
    expect(screen.getByRole("button", { name: "Import" })).toBeDisabled();
    await user.click(screen.getByRole("button", { name: "Cancel" }));
    await user.click(screen.getByRole("button", { name: "Reopen" }));
    expect(screen.queryByRole("alert")).not.toBeInTheDocument();
    expect(screen.getByText("CSV, XLSX, XLS, XLSM, TSV, or ODS")).toBeInTheDocument();
    expect(fileInput().value).toBe("");
    expect(onImport).not.toHaveBeenCalled();
  });

  it("offers its sample as a quoted CSV download and says so for two seconds", async () => {
    const user = userEvent.setup({ advanceTimers: (ms) => vi.advanceTimersByTime(ms) });
    vi.useFakeTimers({ shouldAdvanceTime: true });
    render(<Harness Dialog={Dialog} onImport={() => {}} />);
    await user.click(screen.getByRole("button", { name: "Download Sample Template" }));
    expect(await screen.findByText("File downloaded.")).toBeInTheDocument();
    expect(downloads.map(({ name }) => name)).toEqual([sampleName]);
    expect(downloads[0].blob.type).toBe("text/csv;charset=utf-8");
    expect(await downloads[0].blob.text()).toMatch(/^"[^\n]*"(\n"[^\n]*")+$/);
    act(() => vi.advanceTimersByTime(2000));
    expect(screen.queryByText("File downloaded.")).not.toBeInTheDocument();
  });
});

describe("sample download in the desktop shell", () => {
  const endDownload = (url: string, status: string) =>
    act(() => window.dispatchEvent(new CustomEvent(downloadEndedEvent, { detail: { url, status, message: "Disk full" } })));

  it.each([
    ["saved", "File downloaded."],
    ["cancelled", "Nothing was saved."],
    ["failed", "The file was not saved: Disk full."],
  ])("a download that ends %s shows %j only then", async (status, note) => {
    installFakeShell(() => ({ ok: true, value: null }));
    const user = userEvent.setup();
    render(<Harness Dialog={ImportChequesDialog as AnyDialog} onImport={() => {}} />);
    await user.click(screen.getByRole("button", { name: "Download Sample Template" }));
    expect(await downloads[0].blob.text()).toBe(sampleCsvText(chequeSampleRows));
    endDownload("blob:tolvane://localhost/other", "saved");
    await Promise.resolve();
    expect(screen.queryByRole("status")).not.toBeInTheDocument();
    expect(revoked).toEqual([]);
    endDownload(downloads[0].url, status);
    await waitFor(() => expect(screen.getByRole("status")).toHaveTextContent(note));
    expect(revoked).toEqual([downloads[0].url]);
  });
});
