// The Private host screens drawn with the real style sheet: nothing overlaps and
// everything stays inside the window, wide and narrow. Screenshots land in
// .vitest-attachments/host for a person to look at.
import "../index.css";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { cleanup, render, screen } from "@testing-library/react";
import { page } from "vitest/browser";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { Dialog, DialogContent, DialogTitle } from "../app/ui/dialog.tsx";
import { CatalogSyncToast } from "./catalog-sync-toast.tsx";
import { PrivateHostCard } from "./private-host-card.tsx";
import { PrivateHostUnavailableScreen } from "./private-host-unavailable-screen.tsx";
import { WorkspaceSetupScreen } from "./workspace-setup-screen.tsx";

const widths = [1200, 800];

function box(element: Element) {
  return element.getBoundingClientRect();
}

function expectInsideWindow(element: Element) {
  const rect = box(element);
  expect(rect.left).toBeGreaterThanOrEqual(0);
  expect(rect.top).toBeGreaterThanOrEqual(0);
  expect(rect.right).toBeLessThanOrEqual(window.innerWidth);
  expect(rect.bottom).toBeLessThanOrEqual(window.innerHeight);
}

function expectApart(a: Element, b: Element) {
  const [r1, r2] = [box(a), box(b)];
  const overlap = r1.left < r2.right && r2.left < r1.right && r1.top < r2.bottom && r2.top < r1.bottom;
  expect(overlap).toBe(false);
}

async function shoot(name: string) {
  await page.screenshot({ path: `../.vitest-attachments/host/${name}.png` });
}

beforeEach(() => localStorage.clear());
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

describe.each(widths)("at %ipx wide", (width) => {
  beforeEach(async () => {
    await page.viewport(width, 800);
  });

  it("lays out the set-up screen with every control inside the window", async () => {
    render(<WorkspaceSetupScreen message="This workstation is not paired with the Private host. Please sign in again." onRegistered={() => {}} />);
    const submit = screen.getByRole("button", { name: "Continue" });
    const name = screen.getByLabelText("Company name");
    for (const element of [submit, name, screen.getByRole("switch"), screen.getByRole("note")]) expectInsideWindow(element);
    const [host, cloud] = screen.getAllByRole("radio").slice(0, 2);
    expectApart(host, cloud);
    await shoot(`setup-${width}`);
    screen.getByRole("switch").click();
    await vi.waitFor(() => screen.getByLabelText("Pairing code"));
    expectApart(screen.getByLabelText("Private host address"), screen.getByLabelText("Pairing code"));
    await shoot(`setup-pairing-${width}`);
  });

  it("centres the unavailable screen with its buttons apart, under the catalog card", async () => {
    render(
      <>
        <CatalogSyncToast status={{ status: "error", message: "Unable to download a Private catalog image." }} />
        <PrivateHostUnavailableScreen
          hostAddress="http://192.168.1.20:3584/"
          isLocalHost={false}
          isRetrying={false}
          onRetry={() => {}}
          onChangeHostAddress={async () => {}}
        />
      </>,
    );
    const retry = screen.getByRole("button", { name: "Retry now" });
    const change = screen.getByRole("button", { name: "Change host address" });
    expectApart(retry, change);
    const card = screen.getByRole("status");
    expectInsideWindow(card);
    expect(window.innerWidth - box(card).right).toBeCloseTo(16, 0);
    const heading = screen.getByRole("heading", { name: "Private host unavailable" });
    expect(document.elementFromPoint(box(card).left + 10, box(card).top + 10)?.closest("[role=status]")).toBe(card);
    expectInsideWindow(heading);
    await shoot(`unavailable-${width}`);
  });

  it("keeps the catalog card under a dialog's overlay and out of the template creator", async () => {
    const status = { status: "error", message: "Unable to download a Private catalog image." } as const;
    const { rerender } = render(
      <>
        <CatalogSyncToast status={status} />
        <Dialog open>
          <DialogContent>
            <DialogTitle>Edit cheque template</DialogTitle>
          </DialogContent>
        </Dialog>
      </>,
    );
    const card = screen.getByText("Catalog download paused").closest("[data-slot=catalog-sync-toast]")!;
    await vi.waitFor(() => expect(screen.getByRole("dialog")).toBeVisible());
    const corner = box(card);
    expect(document.elementFromPoint(corner.left + 10, corner.top + 10)?.closest("[data-slot=catalog-sync-toast]")).toBeNull();

    rerender(
      <>
        <CatalogSyncToast status={status} />
        <main data-slot="template-creator-page" />
      </>,
    );
    expect(card).not.toBeVisible();
  });

  it("shows the settings card with the address and the pairing code while sharing", async () => {
    (window as unknown as { webkit: unknown }).webkit = {
      messageHandlers: {
        tolvane: {
          postMessage: async () => ({
            ok: true,
            value: {
              running: true,
              lanAccess: true,
              bindAddress: "0.0.0.0:3584",
              localUrl: "http://127.0.0.1:3584",
              lanUrl: "http://192.168.100.200:3584",
              dataDirectory: "/data/private",
              pairingCode: "K7PQ2MXD",
            },
          }),
        },
      },
    };
    render(
      <QueryClientProvider client={new QueryClient()}>
        <div className="max-w-2xl p-6">
          <PrivateHostCard />
        </div>
      </QueryClientProvider>,
    );
    const code = await screen.findByText("K7PQ2MXD");
    const copy = screen.getByRole("button", { name: "Copy Private host address" });
    const toggle = screen.getByRole("switch");
    expectApart(copy, screen.getByText("http://192.168.100.200:3584"));
    expectApart(toggle, screen.getByText("Share with other workstations"));
    expectInsideWindow(code);
    await shoot(`settings-card-${width}`);
    delete (window as unknown as { webkit?: unknown }).webkit;
  });
});
