// The payees directory as the app root shows it: the root's payee list and callbacks,
// the real payee requests, and a small stand-in for the host's payee records.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { cleanup, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { FrameServices } from "../app/frame/frame-contract.ts";
import { defaultFrameServices } from "../app/frame/frame-services.tsx";
import { saveRuntimeConfig } from "../app/services/runtime-config.ts";
import { loadWorkspaceProfile, saveWorkspaceProfile } from "../app/services/workspace-profile.ts";
import { installFakeFetch, jsonResponse, type FetchCall } from "../host/testing/fake-network.ts";
import { blankScreens } from "../app/test-support/frame-stand-ins.ts";
import { renderAppRoot } from "../app/test-support/render-app-root.tsx";

type Stored = Record<string, unknown> & { id: string; name: string };

// Keeps payees the way the host does: newest first, a rename refused with a null payee
// when another payee has the name in any letter case.
function fakePayeeHost(initial: Stored[]) {
  let payees = [...initial];
  let next = 1;
  const calls = installFakeFetch((call: FetchCall) => {
    if (call.url.pathname !== "/api/app/payees") return jsonResponse(404, { error: "Not found." });
    const body = call.json as Record<string, unknown>;
    const now = `2026-03-0${next}T10:00:00+00:00`;
    if (call.method === "GET") return jsonResponse(200, { payees });
    if (call.method === "POST") {
      const payee: Stored = { ...(body as { name: string }), id: `new-${next++}`, createdAt: now, updatedAt: now };
      payees = [payee, ...payees];
      return jsonResponse(200, { payee });
    }
    if (call.method === "PUT") {
      const { payeeId, ...rest } = body as { payeeId: string; name: string };
      const same = (name: string) => name.trim().toLowerCase() === rest.name.trim().toLowerCase();
      if (payees.some((payee) => payee.id !== payeeId && same(payee.name))) return jsonResponse(200, { payee: null });
      const payee: Stored = { ...rest, id: payeeId, createdAt: now, updatedAt: now };
      payees = [payee, ...payees.filter((stored) => stored.id !== payeeId)];
      return jsonResponse(200, { payee });
    }
    payees = payees.filter((stored) => stored.id !== body.payeeId);
    return jsonResponse(200, { success: true });
  });
  return { calls, stored: () => payees };
}

const stored = (id: string, name: string): Stored => ({
  id,
  name,
  phone: null,
  address: null,
  createdAt: "2026-01-05T08:00:00+00:00",
  updatedAt: "2026-01-05T08:00:00+00:00",
});

async function openDirectory() {
  saveWorkspaceProfile({ deploymentMode: "cloud", deviceId: "ws-1", appType: "GENERAL" });
  saveRuntimeConfig({ mode: "cloud", apiBaseUrl: "https://cloud.example/", lanSharing: false });
  const services: FrameServices = {
    ...defaultFrameServices,
    host: {
      startupConnect: async () => ({ registration: loadWorkspaceProfile(), valid: true }),
      stopPrivateServer: async () => ({}),
      abortCatalogSync: () => {},
    },
    screens: blankScreens,
  };
  renderAppRoot(services);
  const user = userEvent.setup();
  await user.click(await screen.findByRole("link", { name: "Payees Directory" }));
  await screen.findByRole("heading", { name: "Payees Directory" });
  return user;
}

const rowNames = () => within(screen.getByRole("list", { name: "Saved payees" })).getAllByRole("listitem").map((row) => row.getAttribute("aria-label"));

beforeEach(() => localStorage.clear());
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

describe("the payees directory in the frame", () => {
  it("adds through the root: phone and address go out as null, the new payee leads the list, the fields empty", async () => {
    const host = fakePayeeHost([stored("a", "Acme Trading"), stored("b", "Bay Stores")]);
    const user = await openDirectory();
    await waitFor(() => expect(rowNames()).toEqual(["Acme Trading", "Bay Stores"]));

    await user.type(screen.getByLabelText("Payee name", { selector: "#payee-name" }), "  Dock   Ltd ");
    await user.type(screen.getByPlaceholderText("Phone (optional)"), "   ");
    await user.click(screen.getByRole("button", { name: "Save payee" }));

    await waitFor(() => expect(rowNames()).toEqual(["Dock Ltd", "Acme Trading", "Bay Stores"]));
    expect(host.calls.find((call) => call.method === "POST")?.json).toEqual({ name: "Dock Ltd", phone: null, address: null });
    expect(screen.getByLabelText("Payee name", { selector: "#payee-name" })).toHaveValue("");
    // No phone or address: the new row carries its name and date only.
    expect(screen.getByRole("listitem", { name: "Dock Ltd" }).querySelectorAll("p")).toHaveLength(2);
  });

  it("refuses a rename to another payee's name, saves its own name in new letter case, and deletes", async () => {
    const host = fakePayeeHost([stored("a", "Acme Trading"), stored("b", "Bay Stores")]);
    const user = await openDirectory();
    const row = (name: string) => within(screen.getByRole("listitem", { name, hidden: true }));
    await waitFor(() => expect(rowNames()).toHaveLength(2));

    await user.click(row("Bay Stores").getByRole("button", { name: "Edit" }));
    const name = row("Bay Stores").getByLabelText("Payee name");
    await user.clear(name);
    await user.type(name, " ACME TRADING ");
    await user.click(row("Bay Stores").getByRole("button", { name: "Save" }));
    expect(await screen.findByRole("alert")).toHaveTextContent("Another payee already uses that name.");

    await user.clear(name);
    await user.type(name, "BAY stores");
    await user.click(row("Bay Stores").getByRole("button", { name: "Save" }));
    // The root replaces the payee where it was.
    await waitFor(() => expect(rowNames()).toEqual(["Acme Trading", "BAY stores"]));
    expect(screen.queryByRole("alert")).toBeNull();

    await user.click(row("Acme Trading").getByRole("button", { name: "Delete" }));
    await user.click(within(screen.getByRole("alertdialog")).getByRole("button", { name: "Delete" }));
    await waitFor(() => expect(screen.queryByRole("alertdialog")).toBeNull());
    expect(rowNames()).toEqual(["BAY stores"]);
    expect(host.stored().map((payee) => payee.name)).toEqual(["BAY stores"]);
  });
});
