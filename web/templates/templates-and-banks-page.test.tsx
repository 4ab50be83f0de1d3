import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { cleanup, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { toast } from "sonner";
import { jsonResponse } from "../host/testing/fake-network.ts";
import type { Bank, ChequeTemplate } from "../app/common/records.ts";
import { TemplatesAndBanksPage } from "./templates-and-banks-page.tsx";
import { heldAnswer, hostBase, installRecordsHost, signIn, type FakeRecordsHost } from "./testing/fake-records-host.ts";

vi.mock("sonner", () => ({ toast: { success: vi.fn(), error: vi.fn() } }));

const gulf: Bank = {
  id: "b-user",
  name: "Gulf Trade Bank",
  logoUrl: `${hostBase}/assets/gulf.png`,
  logoKey: "gulf.png",
  source: "user",
  isUserBank: true,
  templateCount: 0,
  customTemplateCount: 1,
};
const emirates: Bank = { id: "b-enbd", name: "Emirates NBD", source: "catalog", isUserBank: false, templateCount: 4, customTemplateCount: 2 };
const mashreq: Bank = { id: "b-mashreq", name: "Mashreq Bank", source: "catalog", isUserBank: false, templateCount: 3, customTemplateCount: 0 };

const template = (id: string, name: string, source: string, size: [number, number] = [150, 70]): ChequeTemplate => ({
  id,
  name,
  bankId: "b-user",
  currency: "AED",
  decimalPlaces: 2,
  imageUrl: `${hostBase}/assets/${id}.png`,
  imageWidth: 560,
  imageHeight: 261,
  chequeWidthMm: size[0],
  chequeHeightMm: size[1],
  fontSize: 18,
  fields: [],
  source,
});

let host: FakeRecordsHost;

beforeEach(() => {
  localStorage.clear();
  vi.mocked(toast.error).mockReset();
  signIn();
  host = installRecordsHost({
    banks: [gulf, emirates, mashreq],
    templates: { "b-user": [template("t-own", "Business cheque", "user"), template("t-cat", "Standard leaf", "catalog")] },
  });
});

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

function showPage() {
  render(
    <QueryClientProvider client={new QueryClient({ defaultOptions: { queries: { retry: false } } })}>
      <TemplatesAndBanksPage />
    </QueryClientProvider>,
  );
  return userEvent.setup();
}

const bankCards = () => screen.getAllByRole("listitem").map((item) => within(item).getAllByRole("button")[0].getAttribute("aria-label"));
const card = (name: string) => screen.getByRole("button", { name }).closest("li")!;
const dialog = () => screen.getByRole("dialog");
const alertDialog = () => screen.getByRole("alertdialog");
const pngFile = (name: string) => new File([new Uint8Array([137, 80, 78, 71])], name, { type: "image/png" });
const logoField = () => document.querySelector<HTMLInputElement>("#bank-logo-file")!;
const sentBodies = (route: string) =>
  host.calls.filter((call) => `${call.method} ${call.url.pathname}` === route).map((call) => call.json);

describe("the bank list", () => {
  it("shows the loading screen, then the user banks and the catalog banks that hold own templates", async () => {
    showPage();
    expect(screen.getByRole("status", { name: "Loading Templates & Banks" })).toBeInTheDocument();
    await screen.findByRole("heading", { name: "Templates & Banks" });
    expect(bankCards()).toEqual(["Gulf Trade Bank", "Emirates NBD"]);
    expect(within(card("Gulf Trade Bank")).getByText("1")).toBeInTheDocument();
    expect(within(card("Emirates NBD")).getByText("2")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Edit Gulf Trade Bank" })).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Edit Emirates NBD" })).toBeNull();
    expect(screen.queryByRole("button", { name: "Delete Emirates NBD" })).toBeNull();
    expect(within(card("Gulf Trade Bank")).getByRole("img", { name: "Gulf Trade Bank" })).toHaveAttribute("src", gulf.logoUrl);
    expect(within(card("Emirates NBD")).getByText("EN")).toBeInTheDocument();
  });

  it("tells apart a workspace with no banks at all from one with only catalog banks", async () => {
    host.banks = [];
    showPage();
    expect(await screen.findByText("No custom banks or templates yet")).toBeInTheDocument();
    expect(screen.getByText("No banks available yet. Add a bank to start saving cheque templates.")).toBeInTheDocument();
    cleanup();

    host.banks = [mashreq];
    showPage();
    expect(await screen.findByText("No custom banks or templates yet")).toBeInTheDocument();
    expect(screen.queryByText(/No banks available yet/)).toBeNull();
  });

  it("shows a failed load's text and keeps the page usable", async () => {
    host.routes["GET /api/app/banks"] = () => jsonResponse(403, { error: "This workstation is not paired." });
    const user = showPage();
    expect(await screen.findByRole("alert")).toHaveTextContent("This workstation is not paired.");
    await user.click(screen.getByRole("button", { name: "Add bank" }));
    expect(dialog()).toHaveTextContent("Add bank");
  });

  it("copes with banks whose name or counts are missing", async () => {
    host.banks = [{ id: "odd", source: "user", isUserBank: true, name: null }];
    showPage();
    await screen.findByRole("heading", { name: "Templates & Banks" });
    const [item] = screen.getAllByRole("listitem");
    expect(within(item).getByText("0")).toBeInTheDocument();
    expect(within(item).getByRole("button", { name: "Edit" })).toBeInTheDocument();
  });
});

describe("adding and editing a bank", () => {
  it("sends the typed name with no logo, closes and shows the new bank", async () => {
    const user = showPage();
    await user.click(await screen.findByRole("button", { name: "Add bank" }));
    const save = within(dialog()).getByRole("button", { name: "Save bank" });
    expect(save).toBeDisabled();
    await user.type(screen.getByLabelText("Bank name"), "   ");
    expect(save).toBeDisabled();
    await user.type(screen.getByLabelText("Bank name"), "Harbour   Savings ");
    expect(within(dialog()).getByText("PNG, JPEG, or WebP.")).toBeInTheDocument();
    await user.click(save);
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(sentBodies("POST /api/app/banks")).toEqual([{ name: "Harbour Savings", logoUrl: null, logoKey: null }]);
    expect(await screen.findByRole("button", { name: "Harbour Savings" })).toBeInTheDocument();
  });

  it("keeps the dialog open with the reason when the name is too short or the host refuses", async () => {
    const user = showPage();
    await user.click(await screen.findByRole("button", { name: "Add bank" }));
    await user.type(screen.getByLabelText("Bank name"), " A ");
    await user.click(within(dialog()).getByRole("button", { name: "Save bank" }));
    expect(await within(dialog()).findByRole("alert")).toHaveTextContent("Bank name must be at least 2 characters.");
    expect(host.writes()).toEqual([]);

    host.routes["POST /api/app/banks"] = () => jsonResponse(500, {});
    await user.type(screen.getByLabelText("Bank name"), "B");
    await user.click(within(dialog()).getByRole("button", { name: "Save bank" }));
    expect(await within(dialog()).findByText("Admin API request failed.")).toBeInTheDocument();
    expect(within(dialog()).getByLabelText("Bank name")).toHaveValue(" A B");
  });

  it("renames a bank and keeps its logo and the logo's key", async () => {
    const user = showPage();
    await user.click(await screen.findByRole("button", { name: "Edit Gulf Trade Bank" }));
    expect(dialog()).toHaveTextContent("Edit bank");
    expect(within(dialog()).getByRole("img", { name: "Bank logo preview" })).toHaveAttribute("src", gulf.logoUrl);
    expect(within(dialog()).getByText("Logo ready")).toBeInTheDocument();
    const name = screen.getByLabelText("Bank name");
    await user.clear(name);
    await user.type(name, "Gulf Trade Bank PJSC");
    await user.click(within(dialog()).getByRole("button", { name: "Save changes" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(sentBodies("PUT /api/app/banks")).toEqual([
      { id: "b-user", name: "Gulf Trade Bank PJSC", logoUrl: gulf.logoUrl, logoKey: "gulf.png" },
    ]);
    expect(await screen.findByRole("button", { name: "Gulf Trade Bank PJSC" })).toBeInTheDocument();
  });

  it("removes a stored logo", async () => {
    const user = showPage();
    await user.click(await screen.findByRole("button", { name: "Edit Gulf Trade Bank" }));
    await user.click(within(dialog()).getByRole("button", { name: "Remove" }));
    expect(within(dialog()).queryByRole("img")).toBeNull();
    expect(within(dialog()).getByRole("button", { name: "Upload logo" })).toBeInTheDocument();
    await user.click(within(dialog()).getByRole("button", { name: "Save changes" }));
    await waitFor(() => expect(sentBodies("PUT /api/app/banks")).toHaveLength(1));
    expect(sentBodies("PUT /api/app/banks")[0]).toMatchObject({ logoUrl: null, logoKey: null });
  });

  it("deletes a replaced upload, and undoing the replacement restores the stored logo", async () => {
    const user = showPage();
    await user.click(await screen.findByRole("button", { name: "Edit Gulf Trade Bank" }));
    await user.upload(logoField(), pngFile("first.png"));
    const preview = () => within(dialog()).getByRole("img", { name: "Bank logo preview" });
    await waitFor(() => expect(preview()).toHaveAttribute("src", `${hostBase}/assets/logo-1.png`));
    expect(host.calls.find((call) => call.url.pathname === "/api/app/uploads/image")!.form!.get("assetType")).toBe("bank-logo");
    expect(logoField().value).toBe("");

    await user.upload(logoField(), pngFile("second.png"));
    await waitFor(() => expect(preview()).toHaveAttribute("src", `${hostBase}/assets/logo-2.png`));
    expect(sentBodies("POST /api/app/uploads/delete")).toEqual([{ key: "logo-1.png" }]);

    await user.click(within(dialog()).getByRole("button", { name: "Undo replace" }));
    expect(preview()).toHaveAttribute("src", gulf.logoUrl);
    expect(within(dialog()).getByRole("button", { name: "Remove" })).toBeInTheDocument();
    await waitFor(() => expect(sentBodies("POST /api/app/uploads/delete")).toEqual([{ key: "logo-1.png" }, { key: "logo-2.png" }]));
  });

  it("saves a new bank with its uploaded logo and forgets the upload once saved", async () => {
    const user = showPage();
    await user.click(await screen.findByRole("button", { name: "Add bank" }));
    await user.type(screen.getByLabelText("Bank name"), "Harbour Savings");
    await user.upload(logoField(), pngFile("logo.png"));
    await within(dialog()).findByRole("button", { name: "Undo replace" });
    await user.click(within(dialog()).getByRole("button", { name: "Save bank" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(sentBodies("POST /api/app/banks")).toEqual([
      { name: "Harbour Savings", logoUrl: `${hostBase}/assets/logo-1.png`, logoKey: "logo-1.png" },
    ]);
    expect(sentBodies("POST /api/app/uploads/delete")).toEqual([]);
  });

  it("deletes an unsaved upload when the dialog is closed, and logs a failed clean-up", async () => {
    const logged = vi.spyOn(console, "error").mockImplementation(() => {});
    host.routes["POST /api/app/uploads/delete"] = () => jsonResponse(500, { error: "Disk is read-only." });
    const user = showPage();
    await user.click(await screen.findByRole("button", { name: "Add bank" }));
    await user.upload(logoField(), pngFile("logo.png"));
    await within(dialog()).findByRole("button", { name: "Undo replace" });
    await user.click(within(dialog()).getByRole("button", { name: "Close" }));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(sentBodies("POST /api/app/uploads/delete")).toEqual([{ key: "logo-1.png" }]);
    await waitFor(() => expect(logged).toHaveBeenCalledWith("Failed to clean up uploaded bank logo.", expect.any(Error)));

    // The next opening starts afresh.
    await user.click(screen.getByRole("button", { name: "Add bank" }));
    expect(within(dialog()).queryByRole("img")).toBeNull();
    logged.mockRestore();
  });

  it("deletes an upload that finishes after the dialog was closed", async () => {
    const held = heldAnswer();
    host.routes["POST /api/app/uploads/image"] = held.route;
    const user = showPage();
    await user.click(await screen.findByRole("button", { name: "Add bank" }));
    await user.upload(logoField(), pngFile("slow.png"));
    expect(within(dialog()).getByRole("button", { name: "Upload logo" })).toBeDisabled();
    await user.keyboard("{Escape}");
    expect(screen.queryByRole("dialog")).toBeNull();
    held.release(jsonResponse(200, { upload: { url: `${hostBase}/assets/slow.png`, key: "slow.png" } }));
    await waitFor(() => expect(sentBodies("POST /api/app/uploads/delete")).toEqual([{ key: "slow.png" }]));
  });

  it.each([
    ["the host's text", () => jsonResponse(400, { error: "Only PNG, JPEG or WebP images are accepted." }), "Only PNG, JPEG or WebP images are accepted."],
    ["the upload fallback", () => jsonResponse(500, {}), "Upload request failed."],
  ])("shows %s when an upload fails", async (_, route, message) => {
    host.routes["POST /api/app/uploads/image"] = route;
    const user = showPage();
    await user.click(await screen.findByRole("button", { name: "Edit Gulf Trade Bank" }));
    await user.upload(logoField(), pngFile("logo.png"));
    expect(await within(dialog()).findByRole("alert")).toHaveTextContent(message);
    expect(within(dialog()).getByRole("img", { name: "Bank logo preview" })).toHaveAttribute("src", gulf.logoUrl);
    expect(within(dialog()).getByRole("button", { name: "Replace logo" })).toBeEnabled();
  });
});

describe("deleting a bank", () => {
  it("asks first, holds the dialog while the host works, then drops the bank", async () => {
    const held = heldAnswer();
    host.routes["DELETE /api/app/banks"] = held.route;
    const user = showPage();
    await user.click(await screen.findByRole("button", { name: "Delete Gulf Trade Bank" }));
    expect(alertDialog()).toHaveTextContent("Delete bank?");
    expect(alertDialog()).toHaveTextContent("This will remove Gulf Trade Bank from your banks list.");
    await user.click(within(alertDialog()).getByRole("button", { name: "Delete" }));
    expect(sentBodies("DELETE /api/app/banks")).toEqual([{ bankId: "b-user" }]);
    expect(within(alertDialog()).getByRole("button", { name: "Delete" })).toBeDisabled();
    expect(within(alertDialog()).getByRole("button", { name: "Cancel" })).toBeDisabled();
    await user.keyboard("{Escape}");
    expect(alertDialog()).toBeInTheDocument();

    host.banks = host.banks.filter((bank) => bank.id !== "b-user");
    held.release(jsonResponse(200, { success: true }));
    await waitFor(() => expect(screen.queryByRole("alertdialog")).toBeNull());
    await waitFor(() => expect(bankCards()).toEqual(["Emirates NBD"]));
  });

  it("keeps the dialog open with its buttons enabled and raises an error notice when deleting fails", async () => {
    host.routes["DELETE /api/app/banks"] = () => jsonResponse(500, { error: "The private database lock was poisoned." });
    const user = showPage();
    await user.click(await screen.findByRole("button", { name: "Delete Gulf Trade Bank" }));
    await user.click(within(alertDialog()).getByRole("button", { name: "Delete" }));
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith("The private database lock was poisoned."));
    expect(within(alertDialog()).getByRole("button", { name: "Delete" })).toBeEnabled();
    await user.click(within(alertDialog()).getByRole("button", { name: "Cancel" }));
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(bankCards()).toEqual(["Gulf Trade Bank", "Emirates NBD"]);
  });
});

describe("deleting a bank that holds templates where template changes need the safety password", () => {
  it.each([
    ["the workspace requires it", true],
    ["the workspace does not require it", false],
  ])("asks for the password only when %s", async (_, required) => {
    signIn({ safetyPasswordRequired: required });
    host.banks = host.banks.map((bank) => (bank.id === "b-user" ? { ...bank, customTemplateCount: 2 } : bank));
    const user = showPage();
    await user.click(await screen.findByRole("button", { name: "Delete Gulf Trade Bank" }));
    expect(within(alertDialog()).queryByLabelText("Safety password") !== null).toBe(required);
  });

  it("sends the typed password, and reveals the field when the host asks for it", async () => {
    signIn({ safetyPasswordRequired: false });
    let refusals = 1;
    host.routes["DELETE /api/app/banks"] = () =>
      refusals-- > 0 ? jsonResponse(403, { code: "safety_password_invalid", error: "The safety password is incorrect." }) : jsonResponse(200, { success: true });
    const user = showPage();
    await user.click(await screen.findByRole("button", { name: "Delete Gulf Trade Bank" }));
    await user.click(within(alertDialog()).getByRole("button", { name: "Delete" }));
    expect(await within(alertDialog()).findByRole("alert")).toHaveTextContent("The safety password is incorrect.");
    expect(toast.error).not.toHaveBeenCalled();
    const password = within(alertDialog()).getByLabelText("Safety password");
    expect(within(alertDialog()).getByRole("button", { name: "Delete" })).toBeDisabled();
    await user.type(password, "  s3cret ");
    await user.click(within(alertDialog()).getByRole("button", { name: "Delete" }));
    await waitFor(() => expect(screen.queryByRole("alertdialog")).toBeNull());
    expect(sentBodies("DELETE /api/app/banks")).toEqual([{ bankId: "b-user" }, { bankId: "b-user", safetyPassword: "s3cret" }]);
  });
});

describe("the host holding off wrong safety passwords", () => {
  const heldOff = "Too many wrong safety passwords. Wait a minute, then try again.";
  it.each([
    ["a bank", "DELETE /api/app/banks", "Delete Gulf Trade Bank"],
    ["a template", "DELETE /api/app/cheque-templates", "Delete template"],
  ])("shows the hold beside the password field when deleting %s", async (_, route, button) => {
    signIn({ safetyPasswordRequired: true });
    host.banks = host.banks.map((bank) => (bank.id === "b-user" ? { ...bank, customTemplateCount: 1 } : bank));
    host.routes[route] = () => jsonResponse(429, { error: heldOff });
    const user = showPage();
    if (button === "Delete template") await user.click(await screen.findByRole("button", { name: "Gulf Trade Bank" }));
    await user.click(await screen.findByRole("button", { name: button }));
    await user.type(within(alertDialog()).getByLabelText("Safety password"), "guess");
    await user.click(within(alertDialog()).getByRole("button", { name: "Delete" }));
    expect(await within(alertDialog()).findByRole("alert")).toHaveTextContent(heldOff);
    expect(within(alertDialog()).getByLabelText("Safety password")).toBeInTheDocument();
    expect(within(alertDialog()).getByRole("button", { name: "Delete" })).toBeEnabled();
    expect(toast.error).not.toHaveBeenCalled();
  });
});

describe("a bank's templates", () => {
  it("shows only the office's own templates with their printed size, and goes back to the banks", async () => {
    const user = showPage();
    await user.click(await screen.findByRole("button", { name: "Gulf Trade Bank" }));
    expect(await screen.findByRole("heading", { name: "Gulf Trade Bank" })).toBeInTheDocument();
    const cards = screen.getAllByRole("listitem");
    expect(cards).toHaveLength(1);
    expect(within(cards[0]).getByRole("img", { name: "Business cheque" })).toHaveAttribute("src", `${hostBase}/assets/t-own.png`);
    expect(within(cards[0]).getByText("150.0 × 70.0 mm")).toBeInTheDocument();
    expect(host.calls.find((call) => call.url.pathname === "/api/app/cheque-templates")!.url.searchParams.get("bankId")).toBe("b-user");
    await user.click(screen.getByRole("button", { name: "Banks" }));
    expect(await screen.findByRole("heading", { name: "Templates & Banks" })).toBeInTheDocument();
  });

  it("says so when a bank has none of its own, and shows a failed load", async () => {
    host.routes["GET /api/app/cheque-templates"] = () => jsonResponse(500, { error: "Unable to read templates." });
    const user = showPage();
    await user.click(await screen.findByRole("button", { name: "Emirates NBD" }));
    expect(await screen.findByRole("alert")).toHaveTextContent("Unable to read templates.");
    expect(screen.getByText("No cheque templates.")).toBeInTheDocument();
  });

  it("deletes a template with the safety password where the workspace asks for one", async () => {
    signIn({ safetyPasswordRequired: true });
    const user = showPage();
    await user.click(await screen.findByRole("button", { name: "Gulf Trade Bank" }));
    await user.click(await screen.findByRole("button", { name: "Delete template" }));
    expect(alertDialog()).toHaveTextContent("This will remove Business cheque from your template list.");
    const password = within(alertDialog()).getByLabelText("Safety password");
    expect(password).toHaveAttribute("type", "password");
    expect(password).toHaveAttribute("maxlength", "128");
    const confirm = within(alertDialog()).getByRole("button", { name: "Delete" });
    expect(confirm).toBeDisabled();
    await user.type(password, "   ");
    expect(confirm).toBeDisabled();
    await user.type(password, " s3cret ");
    const listsBefore = [host.lists("/api/app/banks"), host.lists("/api/app/cheque-templates")];
    host.banks.length = 0;
    await user.click(confirm);
    await waitFor(() => expect(screen.queryByRole("alertdialog")).toBeNull());
    expect(sentBodies("DELETE /api/app/cheque-templates")).toEqual([{ templateId: "t-own", safetyPassword: "s3cret" }]);
    expect(await screen.findByText("No cheque templates.")).toBeInTheDocument();
    expect(host.lists("/api/app/cheque-templates")).toBe(listsBefore[1] + 1);
    // The bank list is not shown, so its entry is only marked stale and read on return.
    await user.click(screen.getByRole("button", { name: "Banks" }));
    expect(await screen.findByText("No custom banks or templates yet")).toBeInTheDocument();
    expect(host.lists("/api/app/banks")).toBe(listsBefore[0] + 1);
  });

  it("asks for the safety password after the host refused the deletion for it, and clears it on closing", async () => {
    let refusals = 1;
    host.routes["DELETE /api/app/cheque-templates"] = () =>
      refusals-- > 0
        ? jsonResponse(403, { code: "safety_password_invalid", error: "The safety password is incorrect." })
        : jsonResponse(200, { success: true });
    const user = showPage();
    await user.click(await screen.findByRole("button", { name: "Gulf Trade Bank" }));
    await user.click(await screen.findByRole("button", { name: "Delete template" }));
    expect(within(alertDialog()).queryByLabelText("Safety password")).toBeNull();
    await user.click(within(alertDialog()).getByRole("button", { name: "Delete" }));
    expect(await within(alertDialog()).findByRole("alert")).toHaveTextContent("The safety password is incorrect.");
    expect(sentBodies("DELETE /api/app/cheque-templates")).toEqual([{ templateId: "t-own" }]);
    await user.type(within(alertDialog()).getByLabelText("Safety password"), "wrong");
    await user.click(within(alertDialog()).getByRole("button", { name: "Cancel" }));

    await user.click(screen.getByRole("button", { name: "Delete template" }));
    expect(within(alertDialog()).queryByLabelText("Safety password")).toBeNull();
    expect(within(alertDialog()).queryByRole("alert")).toBeNull();
    await user.click(within(alertDialog()).getByRole("button", { name: "Delete" }));
    await waitFor(() => expect(screen.queryByRole("alertdialog")).toBeNull());
    expect(sentBodies("DELETE /api/app/cheque-templates")).toEqual([{ templateId: "t-own" }, { templateId: "t-own" }]);
  });

  it("shows other failures in the dialog without asking for a password", async () => {
    host.routes["DELETE /api/app/cheque-templates"] = () => jsonResponse(500, { error: "Storage is full." });
    const user = showPage();
    await user.click(await screen.findByRole("button", { name: "Gulf Trade Bank" }));
    await user.click(await screen.findByRole("button", { name: "Delete template" }));
    await user.click(within(alertDialog()).getByRole("button", { name: "Delete" }));
    expect(await within(alertDialog()).findByRole("alert")).toHaveTextContent("Storage is full.");
    expect(within(alertDialog()).queryByLabelText("Safety password")).toBeNull();
    expect(within(alertDialog()).getByRole("button", { name: "Delete" })).toBeEnabled();
  });
});
