import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { cleanup, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { answer, installFakeShell, refuse, removeFakeShell } from "../app/test-support/fake-shell.ts";
import { browserPreviewNote, loadPrinterInventory } from "./printer-inventory.ts";
import { PrintersCard } from "./printers-card.tsx";

afterEach(() => {
  cleanup();
  removeFakeShell();
});

const officeInventory = {
  platform: "Linux",
  printers: [
    { name: "Office_Laser", isDefault: true, status: "is idle.  enabled since Mon 01 Jan 2026", paperSize: "iso_a4_210x297mm" },
    { name: "Solo", isDefault: false, status: null, paperSize: null },
  ],
  notes: ["Printing uses the system print dialog."],
};

describe("loadPrinterInventory", () => {
  it("outside the desktop shell answers the browser preview without a native call", async () => {
    await expect(loadPrinterInventory()).resolves.toEqual({
      platform: "Browser preview",
      printers: [],
      notes: [browserPreviewNote],
    });
    expect(browserPreviewNote).toMatch(/desktop application/);
  });

  it("inside the shell answers the inventory of list_printers", async () => {
    const shell = installFakeShell(() => answer(officeInventory));
    await expect(loadPrinterInventory()).resolves.toEqual(officeInventory);
    expect(shell.calls).toEqual([{ command: "list_printers", args: {} }]);
  });

  it.each([
    ["a refusal text", () => refuse("lpstat exited with status exit status: 1: scheduler not running"), "lpstat exited with status exit status: 1: scheduler not running"],
    ["a rejected error", () => Promise.reject(new Error("bridge gone")), "bridge gone"],
  ])("rethrows %s as an error with its message", async (_, reply, message) => {
    installFakeShell(reply);
    const failure = await loadPrinterInventory().catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(Error);
    expect((failure as Error).message).toBe(message);
  });
});

describe("PrintersCard", () => {
  let client: QueryClient;
  beforeEach(() => {
    client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  });

  function showCard() {
    render(
      <QueryClientProvider client={client}>
        <PrintersCard />
      </QueryClientProvider>,
    );
    return userEvent.setup();
  }

  it("loads nothing until asked, then lists each printer with its default mark, status and paper", async () => {
    let release!: () => void;
    const shell = installFakeShell(() => new Promise((resolve) => (release = () => resolve(answer(officeInventory)))));
    const user = showCard();
    expect(screen.getByText(/to fetch the current printers from this device\./)).toHaveTextContent(
      "Click Load printers to fetch the current printers from this device.",
    );
    expect(shell.calls).toEqual([]);

    await user.click(screen.getByRole("button", { name: "Load printers" }));
    expect(await screen.findByText("Loading printer details...")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: /Load printers/ })).toBeDisabled();
    release();

    const rows = await screen.findAllByRole("listitem");
    expect(rows.map((row) => row.textContent)).toEqual([
      "Office_LaserDefault printeris idle.  enabled since Mon 01 Jan 2026PlatformLinuxConfigured paperiso_a4_210x297mm",
      "SoloStatus unavailablePlatformLinuxConfigured paperNot reported",
    ]);
    expect(screen.getByText("Printing uses the system print dialog.")).toBeInTheDocument();
    expect(screen.queryByText(/to fetch the current printers/)).toBeNull();
    expect(screen.getByRole("button", { name: "Refresh" })).toBeEnabled();
  });

  it("outside the desktop shell shows only the browser-preview note", async () => {
    const user = showCard();
    await user.click(screen.getByRole("button", { name: "Load printers" }));
    expect(await screen.findByText(browserPreviewNote)).toBeInTheDocument();
    expect(screen.queryAllByRole("listitem")).toEqual([]);
    expect(screen.queryByText(/Browser preview/)).toBeNull();
  });

  it("says so when the system reports neither printers nor notes", async () => {
    installFakeShell(() => answer({ platform: "Linux", printers: [], notes: [] }));
    const user = showCard();
    await user.click(screen.getByRole("button", { name: "Load printers" }));
    expect(await screen.findByText("No printers were reported on Linux.")).toBeInTheDocument();
  });

  it("shows a failure with the native message, and a later refresh recovers", async () => {
    let fail = true;
    installFakeShell(() => (fail ? refuse("lpstat exited with status exit status: 1") : answer(officeInventory)));
    const user = showCard();
    await user.click(screen.getByRole("button", { name: "Load printers" }));
    const alert = await screen.findByRole("alert");
    expect(within(alert).getByText("Failed to load printer details.")).toBeInTheDocument();
    expect(within(alert).getByText("lpstat exited with status exit status: 1")).toBeInTheDocument();

    fail = false;
    await user.click(screen.getByRole("button", { name: "Refresh" }));
    expect(await screen.findAllByRole("listitem")).toHaveLength(2);
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("names an error without a message as unexpected", async () => {
    installFakeShell(() => Promise.reject(new Error("")));
    const user = showCard();
    await user.click(screen.getByRole("button", { name: "Load printers" }));
    expect(await screen.findByRole("alert")).toHaveTextContent("Unexpected printer error.");
  });
});
