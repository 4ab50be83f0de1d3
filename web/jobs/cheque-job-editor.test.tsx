import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { LeaveGuardProvider, useLeaveGuardHost } from "../app/frame/leave-guard.tsx";
import { ThemeProvider } from "../app/frame/theme.tsx";
import type { FrameServices } from "../app/frame/frame-contract.ts";
import { defaultFrameServices } from "../app/frame/frame-services.tsx";
import { Toaster } from "../app/frame/toaster.tsx";
import { loadWorkspaceProfile } from "../app/services/workspace-profile.ts";
import { jsonResponse } from "../host/testing/fake-network.ts";
import { renderChequeImage } from "../printing/cheque-raster.ts";
import type { ChequeTemplate, TemplateField, TemplateOverride } from "../app/common/records.ts";
import { installRecordsHost, signIn, type FakeRecordsHost } from "../templates/testing/fake-records-host.ts";
import { ChequeJobEditor, type ChequeJobEditorProps } from "./cheque-job-editor.tsx";
import type { ChequeJobSaveBody } from "./cheque-job-record.ts";
import { blankPages, blankScreens, noPayees } from "../app/test-support/frame-stand-ins.ts";
import { renderAppRoot } from "../app/test-support/render-app-root.tsx";

vi.mock("../printing/cheque-raster.ts", () => ({ renderChequeImage: vi.fn() }));

const box = (key: string, x: number, y: number, visible = true): TemplateField => ({
  key,
  label: key,
  x,
  y,
  width: 0.4,
  height: 0.1,
  visible,
});

const storedTemplate: ChequeTemplate = {
  id: "t1",
  name: "Gulf Standard",
  bankId: "b1",
  currency: "USD",
  decimalPlaces: 2,
  imageUrl: "http://127.0.0.1:3584/assets/t1.png",
  imageWidth: 2000,
  imageHeight: 900,
  chequeWidthMm: 200,
  chequeHeightMm: 90,
  fontSize: 12,
  fields: [
    box("payee", 0.1, 0.2),
    box("amount_words_line_1", 0.1, 0.4),
    box("amount_words_line_2", 0.1, 0.5),
    box("amount_numbers", 0.7, 0.3),
    box("date", 0.7, 0.1),
    box("crossing", 0.05, 0.05),
    box("memo", 0.1, 0.7),
  ],
};
const bank = { id: "b1", name: "Gulf Trade Bank" };

let host: FakeRecordsHost;
let saves: ChequeJobSaveBody[];
let override: TemplateOverride | null;

beforeEach(() => {
  localStorage.clear();
  signIn();
  saves = [];
  override = null;
  host = installRecordsHost({ banks: [bank], templates: { b1: [storedTemplate] } });
  host.routes["GET /api/app/template-overrides"] = () => jsonResponse(200, { override });
  host.routes["POST /api/app/cheque-jobs"] = (call) => {
    const body = call.json as ChequeJobSaveBody;
    saves.push(body);
    return jsonResponse(200, { job: { ...body, id: body.jobId ?? `job-${saves.length}` } });
  };
  vi.mocked(renderChequeImage).mockReset();
  vi.mocked(renderChequeImage).mockResolvedValue("blob:page");
});

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

function Guarded({ children }: { children: React.ReactNode }) {
  const { guard, dialog } = useLeaveGuardHost();
  return (
    <LeaveGuardProvider guard={guard}>
      {children}
      {dialog}
    </LeaveGuardProvider>
  );
}

function showEditor(props: Partial<ChequeJobEditorProps> = {}) {
  const onBack = vi.fn();
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  render(
    <QueryClientProvider client={client}>
      <ThemeProvider>
      <Guarded>
        <ChequeJobEditor
          bank={bank}
          template={storedTemplate}
          registration={loadWorkspaceProfile()!}
          payees={[]}
          onSavePayee={async () => true}
          initialJob={null}
          onBack={onBack}
          {...props}
        />
      </Guarded>
      <Toaster />
      </ThemeProvider>
    </QueryClientProvider>,
  );
  return { onBack, client };
}

const rows = () => [...document.querySelectorAll<HTMLElement>("tr[data-cheque-id]")];
const amountOf = (n: number) => screen.getByLabelText(`Amount of cheque ${n}`) as HTMLInputElement;

async function fillSplitOfThree(user: ReturnType<typeof userEvent.setup>) {
  await user.type(await screen.findByLabelText("Amount"), "1000");
  await user.click(screen.getByRole("radio", { name: "Split" }));
  const count = screen.getByLabelText("No of cheques");
  await user.clear(count);
  await user.type(count, "3");
  await user.tab();
}

// Typing into many fields is slow on a busy machine; the limit only stops a hung test.
describe("cheque job editor", () => {
  it("regenerates the cheques from the form and keeps a single cheque's edit", async () => {
    const user = userEvent.setup();
    showEditor();
    await fillSplitOfThree(user);
    expect(rows()).toHaveLength(3);
    expect([1, 2, 3].map((n) => amountOf(n).value)).toEqual(["333.33", "333.33", "333.34"]);

    await user.clear(amountOf(2));
    await user.type(amountOf(2), "12.5");
    expect(rows()[1].textContent).toContain("Twelve Dollars and Fifty Cents Only");
    expect(rows()[0].textContent).toContain("Three Hundred Thirty Three Dollars and Thirty Three Cents Only");

    const amount = screen.getByLabelText("Amount");
    await user.clear(amount);
    await user.type(amount, "3000");
    expect([1, 2, 3].map((n) => amountOf(n).value)).toEqual(["1,000.00", "12.5", "1,000.00"]);
  });

  it("saves a new job with its edits, the job id left out, and tells the saved-jobs list", async () => {
    const user = userEvent.setup();
    const { client } = showEditor();
    const invalidate = vi.spyOn(client, "invalidateQueries");
    await fillSplitOfThree(user);
    await user.clear(amountOf(2));
    await user.click(screen.getByRole("button", { name: "Save Job" }));
    await screen.findByText("Cheque job saved.");

    expect(saves).toHaveLength(1);
    const [body] = saves;
    expect(Object.keys(body)[0]).toBe("bank");
    expect(body).toMatchObject({ amount: "1,000", mode: "split", chequeCount: 3, currencyCode: "USD", decimalPlaces: 2 });
    expect(body.chequeOverrides["split-1"]).toMatchObject({ amount: "", payee: "" });
    expect(body.cheques.map((cheque) => [cheque.amount, `${cheque.amountWordsLine1} ${cheque.amountWordsLine2}`.trim()])).toEqual([
      ["333.33", "Three Hundred Thirty Three Dollars and Thirty Three Cents Only"],
      ["", ""],
      ["333.34", "Three Hundred Thirty Three Dollars and Thirty Four Cents Only"],
    ]);
    expect(invalidate).toHaveBeenCalledWith({ queryKey: ["cheque-jobs"] });
  });

  it("shows why a save failed and keeps every value", async () => {
    const user = userEvent.setup();
    host.routes["POST /api/app/cheque-jobs"] = () => jsonResponse(500, { error: "Disk full." });
    showEditor();
    await user.type(await screen.findByLabelText("Amount"), "75");
    await user.click(screen.getByRole("button", { name: "Save Job" }));
    await screen.findByText("Disk full.");
    expect((screen.getByLabelText("Amount") as HTMLInputElement).value).toBe("75");
    expect(screen.getByRole("button", { name: "Save Job" })).toBeEnabled();
  });

  it("opens a saved job on the bank's current template and override, and saves it in place", async () => {
    const user = userEvent.setup();
    override = { templateId: "t1", fontSize: 14, fields: [box("date", 0.5, 0.05)] };
    const staleCopy = { ...storedTemplate, name: "Old copy", fontSize: 30 };
    showEditor({
      template: staleCopy,
      backLabel: "Saved Jobs",
      initialJob: {
        id: "job-7",
        bank,
        template: staleCopy,
        payee: "Acme",
        amount: "50",
        chequeCount: 2,
        startDate: "31/01/2026",
        printedChequeIds: ["repeat-0"],
      } as never,
    });
    expect(await screen.findByRole("heading", { name: "Gulf Standard" })).toBeInTheDocument();
    expect([1, 2].map((n) => amountOf(n).value)).toEqual(["50.00", "50.00"]);
    await user.click(screen.getByRole("button", { name: "Save Job" }));
    await waitFor(() => expect(saves).toHaveLength(1));
    const [body] = saves;
    expect(body.jobId).toBe("job-7");
    expect(body.template).toMatchObject({ name: "Gulf Standard", fontSize: 14 });
    expect(body.template.fields.find((field) => field.key === "date")).toMatchObject({ x: 0.5 });
    expect(body).toMatchObject({ payee: "Acme", printedChequeIds: ["repeat-0"], chequeCount: 2, startDate: "31/01/2026" });
  });

  it("prints everything after saving, then starts a new job that is no longer the opened one", async () => {
    const user = userEvent.setup();
    const print = vi.fn(() => window.dispatchEvent(new Event("afterprint")));
    vi.stubGlobal("print", print);
    showEditor({ initialJob: { id: "job-7", payee: "Acme", amount: "50", chequeCount: 2 } as never });
    await user.click(await screen.findByRole("button", { name: "Print All" }));
    await waitFor(() => expect((screen.getByLabelText("Amount") as HTMLInputElement).value).toBe(""));
    expect(print).toHaveBeenCalledTimes(1);
    expect(saves.map((body) => body.jobId)).toEqual(["job-7"]);
    expect(rows()).toHaveLength(1);

    await user.type(screen.getByLabelText("Amount"), "9");
    await user.click(screen.getByRole("button", { name: "Save Job" }));
    await waitFor(() => expect(saves).toHaveLength(2));
    expect("jobId" in saves[1]).toBe(false);
  });

  it("replaces the record a new job was saved as, on Save Job and on Print All, and forgets it once printed", async () => {
    const user = userEvent.setup();
    vi.stubGlobal("print", vi.fn(() => window.dispatchEvent(new Event("afterprint"))));
    showEditor();
    await user.type(await screen.findByLabelText("Amount"), "75");
    await user.click(screen.getByRole("button", { name: "Save Job" }));
    await waitFor(() => expect(saves).toHaveLength(1));
    await user.click(screen.getByRole("button", { name: "Save Job" }));
    await waitFor(() => expect(saves).toHaveLength(2));
    await user.click(screen.getByRole("button", { name: "Print All" }));
    await waitFor(() => expect((screen.getByLabelText("Amount") as HTMLInputElement).value).toBe(""));
    await user.type(screen.getByLabelText("Amount"), "9");
    await user.click(screen.getByRole("button", { name: "Save Job" }));
    await waitFor(() => expect(saves).toHaveLength(4));
    expect(saves.map((body) => body.jobId)).toEqual([undefined, "job-1", "job-1", undefined]);
  });

  it("does not print when the save before it fails", async () => {
    const user = userEvent.setup();
    const print = vi.fn();
    vi.stubGlobal("print", print);
    host.routes["POST /api/app/cheque-jobs"] = () => jsonResponse(503, { error: "Host busy." });
    showEditor();
    await user.type(await screen.findByLabelText("Amount"), "75");
    await user.click(screen.getByRole("button", { name: "Print All" }));
    await screen.findByText("Host busy.");
    expect(print).not.toHaveBeenCalled();
    expect((screen.getByLabelText("Amount") as HTMLInputElement).value).toBe("75");
  });

  it("marks, reprints and resets", async () => {
    const user = userEvent.setup();
    vi.stubGlobal("print", vi.fn(() => window.dispatchEvent(new Event("afterprint"))));
    showEditor({ initialJob: { id: "job-7", payee: "Acme", amount: "50", chequeCount: 2, printedChequeIds: ["repeat-1"] } as never });
    const second = await screen.findByRole("checkbox", { name: "Cheque 2 printed" });
    expect(second).toBeChecked();
    await user.click(within(rows()[1]).getByRole("button", { name: "Reprint" }));
    expect(second).not.toBeChecked();
    expect(within(rows()[1]).getByRole("button", { name: "Print" })).toBeInTheDocument();

    await user.click(screen.getByRole("button", { name: "Reset" }));
    const dialog = await screen.findByRole("alertdialog", { name: "Reset cheque job?" });
    await user.click(within(dialog).getByRole("button", { name: "Reset" }));
    expect(screen.getByRole("checkbox", { name: "Cheque 2 printed" })).toBeChecked();
  });

  it("asks before leaving with unsaved changes, and not after they were saved", async () => {
    const user = userEvent.setup();
    const { onBack } = showEditor();
    await user.type(await screen.findByLabelText("Amount"), "75");
    await user.click(screen.getByRole("button", { name: "Templates" }));
    const dialog = await screen.findByRole("alertdialog", { name: "Discard unsaved changes?" });
    await user.click(within(dialog).getByRole("button", { name: "Stay" }));
    expect(onBack).not.toHaveBeenCalled();

    await user.click(screen.getByRole("button", { name: "Save Job" }));
    await waitFor(() => expect(screen.getByRole("button", { name: "Save Job" })).not.toHaveAttribute("aria-busy", "true"));
    expect(saves).toHaveLength(1);
    await user.click(screen.getByRole("button", { name: "Templates" }));
    expect(onBack).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole("alertdialog")).toBeNull();
  });

  it("hides the crossing and memo controls of a template that does not print them", async () => {
    host.templates.b1 = [{ ...storedTemplate, fields: storedTemplate.fields.map((field) => ({ ...field, visible: !["crossing", "memo"].includes(field.key) })) }];
    showEditor();
    await screen.findByLabelText("Amount");
    expect(screen.queryByText("Crossing")).toBeNull();
    expect(screen.queryByLabelText("Remark (Memo)")).toBeNull();
    expect(screen.getAllByRole("columnheader").map((cell) => cell.textContent)).toEqual([
      "#",
      "Payee",
      "Date",
      "Amount",
      "Amount in words",
      "Actions",
    ]);
  });

  it("resizes a column by dragging its handle, never below the column's minimum", async () => {
    showEditor();
    await screen.findByLabelText("Amount");
    const payeeColumn = () => document.querySelectorAll<HTMLElement>("colgroup col")[1];
    expect(payeeColumn().style.width).toBe("208px");
    fireEvent.pointerDown(screen.getByRole("button", { name: "Resize Payee column" }), { clientX: 300 });
    fireEvent.pointerMove(window, { clientX: 360 });
    expect(payeeColumn().style.width).toBe("268px");
    fireEvent.pointerMove(window, { clientX: 100 });
    expect(payeeColumn().style.width).toBe("192px");
    fireEvent.pointerUp(window);
    fireEvent.pointerMove(window, { clientX: 500 });
    expect(payeeColumn().style.width).toBe("192px");
    expect(screen.queryByRole("button", { name: "Resize # column" })).toBeNull();
  });

  it("draws a template without a text size or image size at the defaults", async () => {
    const user = userEvent.setup();
    const bare = { ...storedTemplate, fontSize: undefined, imageWidth: undefined, imageHeight: undefined } as unknown as ChequeTemplate;
    host.templates.b1 = [bare];
    showEditor({ template: bare });
    await user.type(await screen.findByLabelText("Amount"), "5");
    await user.click(within(rows()[0]).getByRole("button", { name: "View" }));
    const stage = document.querySelector<HTMLElement>("[data-cheque-preview-stage]")!;
    expect(parseFloat(stage.style.height)).toBeGreaterThan(0);
    const text = [...document.querySelectorAll<HTMLElement>("[data-field-key='amount_numbers'] [data-field-text]")][0];
    expect(text.textContent).toBe("5.00");
    expect(parseFloat(text.style.fontSize)).toBe(24);
    await act(async () => {});
  });
});

describe("in the app frame", () => {
  function showFrame() {
    const { ChooseBankPage, TemplateChooser, TemplatesAndBanksPage, ChequeJobEditor: Editor } = defaultFrameServices.pages;
    const services: FrameServices = {
      host: {
        startupConnect: async () => ({ registration: loadWorkspaceProfile(), valid: true }),
        stopPrivateServer: async () => ({}),
        abortCatalogSync: () => {},
      },
      payees: noPayees,
      screens: blankScreens,
      pages: { ...blankPages, ChooseBankPage, TemplateChooser, TemplatesAndBanksPage, ChequeJobEditor: Editor },
    };
    renderAppRoot(services, { queryClient: new QueryClient({ defaultOptions: { queries: { retry: false } } }) });
    return userEvent.setup();
  }

  it("leads from the bank and template choice to the editor, and asks before a page change discards input", async () => {
    const user = showFrame();
    await user.click(await screen.findByRole("button", { name: "Gulf Trade Bank" }));
    await user.click(await screen.findByRole("button", { name: "Gulf Standard" }));
    await user.type(await screen.findByLabelText("Amount"), "75");

    await user.click(screen.getAllByRole("link", { name: "Templates & Banks" })[0]);
    const dialog = await screen.findByRole("alertdialog", { name: "Discard unsaved changes?" });
    await user.click(within(dialog).getByRole("button", { name: "Stay" }));
    expect((screen.getByLabelText("Amount") as HTMLInputElement).value).toBe("75");

    await user.click(screen.getAllByRole("link", { name: "Print Cheques" })[0]);
    expect(screen.queryByRole("alertdialog")).toBeNull();
    await user.click(screen.getAllByRole("link", { name: "Templates & Banks" })[0]);
    await user.click(within(await screen.findByRole("alertdialog")).getByRole("button", { name: "Discard changes" }));
    expect(await screen.findByRole("heading", { name: "Templates & Banks" })).toBeInTheDocument();
  });
});
